/*
 * Reads the shape of a server table from information_schema for the connection's current database:
 * first whether it exists, then its columns in their declared order, then its indexes. A column's
 * type comes from its comment when the comment holds one of the engine's type names, and from the
 * server's data type otherwise. Index rows arrive sorted by index and position, so consecutive
 * rows of one index are gathered into one entry. Each column in an index is given as its position
 * in the column list.
 */
#include "platform/db/server_schema.h"

#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"

namespace quelm::db {

namespace {

const QString kPrimary = QStringLiteral("quelm_primary");
const QString kRowid = QStringLiteral("quelm_rowid");

FieldType typeOf(const QString& comment, const QString& dataType) {
    static const QStringList kTypeNames{QStringLiteral("INTEGER"), QStringLiteral("REAL"),
                                        QStringLiteral("TEXT"),    QStringLiteral("BOOLEAN"),
                                        QStringLiteral("DATE"),    QStringLiteral("DATETIME")};
    // The comment must be one of these six names exactly, in upper case; for example, a comment
    // "DATE" on a varchar column gives a date field.
    if (kTypeNames.contains(comment)) {
        return fieldTypeFromDeclared(comment);
    }
    // Without such a comment, any type containing "int" (tinyint, bigint, int) is Integer, double,
    // float and decimal are Float, and every other type is String.
    const QString type = dataType.toLower();
    if (type.contains(QLatin1String("int"))) {
        return FieldType::Integer;
    }
    if (type == QLatin1String("double") || type == QLatin1String("float") ||
        type == QLatin1String("decimal")) {
        return FieldType::Float;
    }
    return FieldType::String;
}

}  // namespace

bool serverTableExists(const EngineConnection& connection, const QString& table) {
    EngineStatement statement(connection,
                              QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE "
                                             "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"));
    statement.bind({table});
    // True when the catalogue returns at least one row.
    return statement.step();
}

TableSchema readServerTableSchema(const EngineConnection& connection, const QString& table) {
    if (!serverTableExists(connection, table)) {
        throw EngineError(
            EngineErrorCode::TableNotFound,
            QStringLiteral("The server database holds no table named %1.").arg(table));
    }
    TableSchema schema;
    QStringList names;
    {
        EngineStatement columns(
            connection, QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_COMMENT FROM "
                                       "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                       "AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
        columns.bind({table});
        while (columns.step()) {
            const QString name = columns.value(0).toString();
            // The rowid column, in any case, is the engine's own and not part of the schema; the
            // positions below are counted without it.
            if (name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) {
                continue;
            }
            names.append(name);
            schema.columns.push_back(
                {name, typeOf(columns.value(2).toString(), columns.value(1).toString())});
        }
    }
    EngineStatement indexes(
        connection,
        QStringLiteral("SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                       "ORDER BY INDEX_NAME, SEQ_IN_INDEX"));
    indexes.bind({table});
    while (indexes.step()) {
        const QString index = indexes.value(0).toString();
        // This is a position in names, not in the server's column order, so a column after rowid
        // is one lower than its ordinal. A column missing from names, such as rowid, gives -1 and
        // is skipped.
        const int column = static_cast<int>(names.indexOf(indexes.value(1).toString()));
        if (index == kRowid || column < 0) {
            continue;
        }
        // A table made by hand may have its own primary key instead of the engine's index.
        if (index == kPrimary || index == QLatin1String("PRIMARY")) {
            schema.primaryKey.push_back(column);
        } else if (!schema.indexes.empty() && schema.indexes.back().name == index) {
            schema.indexes.back().columns.push_back(column);
        } else {
            schema.indexes.push_back({index, {column}});
        }
    }
    return schema;
}

}  // namespace quelm::db
