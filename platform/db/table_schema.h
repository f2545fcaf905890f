#pragma once

#include "platform/db/field_value.h"

#include <QString>

#include <vector>

namespace quelm::db {

class EngineConnection;

struct IndexInfo {
    QString name;
    std::vector<int> columns;  // positions among the table's columns, in key order
};

// The columns of a table in field order, its primary key and its named indexes.
struct TableSchema {
    std::vector<FieldDefinition> columns;
    std::vector<int> primaryKey;
    std::vector<IndexInfo> indexes;

    // Null when the table has no index of that name (names compare without regard to case).
    const IndexInfo* findIndex(const QString& name) const;
};

bool tableExists(const EngineConnection& connection, const QString& sqlName);
// An engine error when the file holds no such table or an index is on an expression.
TableSchema readTableSchema(const EngineConnection& connection, const QString& sqlName);

}  // namespace quelm::db
