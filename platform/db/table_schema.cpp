#include "platform/db/table_schema.h"

#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/server_schema.h"

#include <algorithm>
#include <utility>

namespace quelm::db {

namespace {

// Each cid is a column position. SQLite gives -1 for the rowid and -2 for an expression, and
// neither can be named as a position, so either one ends the read with an error.
std::vector<int> indexColumns(const EngineConnection& connection, const QString& indexName) {
    EngineStatement statement(
        connection, QStringLiteral("SELECT cid FROM pragma_index_info(?) ORDER BY seqno"));
    statement.bind({indexName});
    std::vector<int> columns;
    while (statement.step()) {
        const int column = statement.value(0).toInt();
        if (column < 0) {
            throw EngineError(
                EngineErrorCode::General,
                QStringLiteral("The index %1 is not on plain columns.").arg(indexName));
        }
        columns.push_back(column);
    }
    return columns;
}

}  // namespace

const IndexInfo* TableSchema::findIndex(const QString& name) const {
    for (const IndexInfo& index : indexes) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &index;
        }
    }
    return nullptr;
}

bool tableExists(const EngineConnection& connection, const QString& sqlName) {
    if (connection.dialect() == SqlDialect::Server) {
        return serverTableExists(connection, sqlName);
    }
    EngineStatement statement(connection,
                              QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND "
                                             "name = ? COLLATE NOCASE"));
    statement.bind({sqlName});
    return statement.step();
}

TableSchema readTableSchema(const EngineConnection& connection, const QString& sqlName) {
    if (connection.dialect() == SqlDialect::Server) {
        return readServerTableSchema(connection, sqlName);
    }
    if (!tableExists(connection, sqlName)) {
        throw EngineError(EngineErrorCode::TableNotFound,
                          QStringLiteral("The file holds no table named %1.").arg(sqlName));
    }
    TableSchema schema;
    std::vector<std::pair<int, int>> keyParts;  // (position in key, column)
    {
        EngineStatement columns(connection,
                                QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) "
                                               "ORDER BY cid"));
        columns.bind({sqlName});
        while (columns.step()) {
            const int column = static_cast<int>(schema.columns.size());
            schema.columns.push_back(
                {columns.value(0).toString(), fieldTypeFromDeclared(columns.value(1).toString())});
            // pk is 0 for a column outside the key and otherwise its 1-based place in the key.
            // Columns a, b under PRIMARY KEY (b, a) give the pairs (2, 0) and (1, 1). Sorting
            // turns them into (1, 1), (2, 0), so primaryKey becomes {1, 0}.
            if (const int keyPosition = columns.value(2).toInt(); keyPosition > 0) {
                keyParts.emplace_back(keyPosition, column);
            }
        }
    }
    std::sort(keyParts.begin(), keyParts.end());
    for (const auto& part : keyParts) {
        schema.primaryKey.push_back(part.second);
    }
    EngineStatement indexes(connection,
                            QStringLiteral("SELECT name FROM pragma_index_list(?) ORDER BY seq"));
    indexes.bind({sqlName});
    while (indexes.step()) {
        const QString name = indexes.value(0).toString();
        schema.indexes.push_back({name, indexColumns(connection, name)});
    }
    return schema;
}

}  // namespace quelm::db
