#pragma once

// The state of an open table, shared by the files that make up TTable: navigation, searches and
// editing. Only those files include it.

#include "platform/db/engine_connection.h"
#include "platform/db/table.h"
#include "platform/db/table_file.h"
#include "platform/db/table_schema.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace quelm::db {

// What an open table holds: its file (with its locks and connection), its columns and the
// columns of the current index's order.
struct OpenTable {
    OpenTable(const Session& session, const QString& databaseName, const QString& tableName,
              bool exclusive, bool readOnly)
        : file(session, databaseName, tableName,
               exclusive ? TableFile::Access::Exclusive : TableFile::Access::Shared,
               readOnly ? EngineConnection::Mode::ReadOnly : EngineConnection::Mode::ReadWrite),
          schema(readTableSchema(file.connection(), file.sqlName())) {
        for (const FieldDefinition& column : schema.columns) {
            columnNames.append(column.name);
        }
    }

    const QString& table() const { return file.sqlName(); }
    EngineConnection& connection() const { return file.connection(); }

    QStringList namesOf(const std::vector<int>& columns) const {
        QStringList names;
        for (const int column : columns) {
            names.append(columnNames.at(column));
        }
        return names;
    }

    void setOrder(std::vector<int> columns) {
        orderColumns = std::move(columns);
        orderNames = namesOf(orderColumns);
        rangeStatement.reset();
        keysRangeStatement.reset();
    }

    TableFile file;
    TableSchema schema;
    QStringList columnNames;  // in field order
    std::vector<int> orderColumns;
    QStringList orderNames;
    // The statement of ReadKeyRange for the current index and its number of equal keys.
    std::unique_ptr<EngineStatement> rangeStatement;
    qsizetype rangeEqualKeys = -1;
    // The statement of ReadStoredKeyRanges for the current index and its number of keys.
    std::unique_ptr<EngineStatement> keysRangeStatement;
    qsizetype rangeKeys = -1;
};

struct TTable::Row {
    qint64 rowid = 0;
    std::vector<QVariant> values;
};

}  // namespace quelm::db
