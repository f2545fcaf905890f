#pragma once

#include "platform/db/table_schema.h"

namespace quelm::db {

class EngineConnection;

// The schema of a table of the server database, read from the server's catalogue: its columns
// but the rowid, their types as their comments keep them (as the server's own types otherwise),
// the unique index "quelm_primary" as its primary key and every other index but "quelm_rowid".
bool serverTableExists(const EngineConnection& connection, const QString& table);
TableSchema readServerTableSchema(const EngineConnection& connection, const QString& table);

}  // namespace quelm::db
