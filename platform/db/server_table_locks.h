#pragma once

#include "platform/db/engine_connection.h"
#include "platform/db/table_locks.h"

#include <QString>

#include <optional>

namespace quelm::db {

class Database;

// A server table's locks, held by the server for a connection and so ended by it when the
// program ends however it ends. The table lock is a row lock on the table's row in
// "quelm_open_locks" (shared by every open, for update by an exclusive one), held by a
// transaction of a connection of its own for as long as the table is open. The record lock is
// the record's own row lock, taken by a transaction of the table's connection that the edit's
// post writes in and its end commits. Every lock is asked for without waiting.
class ServerTableLocks final : public TableLocks {
public:
    ServerTableLocks(const Database& database, QString table, EngineConnection& connection);
    ~ServerTableLocks() override;

    bool lockTable(bool exclusive) override;
    bool lockRecord(qint64 rowid) override;
    void unlockRecord(qint64 rowid) override;

private:
    const Database& database_;
    QString table_;
    EngineConnection& connection_;
    std::optional<EngineConnection> tableLock_;
};

}  // namespace quelm::db
