#include "platform/db/table_definition.h"

#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/db/table_password.h"
#include "platform/sqlite/sql_identifier.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace quelm::db {

namespace {

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) {
        quoted.append(quoteIdentifier(name));
    }
    return quoted.join(QStringLiteral(", "));
}

QString createTableSql(const QString& sqlName, const TableDefinition& definition) {
    QStringList columns;
    for (const FieldDefinition& field : definition.fields) {
        columns.append(quoteIdentifier(field.name) + QLatin1Char(' ') + fieldTypeName(field.type));
    }
    if (!definition.primaryKey.isEmpty()) {
        columns.append(QStringLiteral("PRIMARY KEY (") + quotedList(definition.primaryKey) +
                       QLatin1Char(')'));
    }
    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(sqlName) + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

QString createTable(const Session& session, const QString& databaseName, const QString& tableName,
                    const TableDefinition& definition) {
    const TableLocation location = session.locateTable(databaseName, tableName);
    const QString& path = location.filePath;
    const QString& sqlName = location.sqlName;
    if (QFileInfo::exists(path)) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Table \"%1\" already exists.").arg(path));
    }
    const QString temporary =
        path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        EngineConnection connection(temporary, EngineConnection::Mode::Create);
        connection.execute(createTableSql(sqlName, definition));
        for (const IndexDefinition& index : definition.indexes) {
            connection.execute(QStringLiteral("CREATE INDEX ") + quoteIdentifier(index.name) +
                               QStringLiteral(" ON ") + quoteIdentifier(sqlName) +
                               QStringLiteral(" (") + quotedList(index.fields) + QLatin1Char(')'));
        }
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Cannot create table \"%1\".").arg(path));
    }
    return path;
}

void protectTable(const QString& tableFile, const QString& password, int iterations) {
    EngineConnection connection(tableFile, EngineConnection::Mode::ReadWrite);
    writeStoredPassword(connection, password, iterations);
}

}  // namespace quelm::db
