/*
 * Takes a table's locks and a record's locks on the server without waiting. The table lock has a
 * connection of its own, which holds a row of quelm_open_locks in an open transaction until this
 * object is destroyed. The record lock is a row lock in a transaction on the table's connection,
 * begun by lockRecord and ended by unlockRecord. A server answer that the lock is busy becomes
 * false; every other error is rethrown.
 */
#include "platform/db/server_table_locks.h"

#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "platform/db/table_schema.h"
#include "platform/sqlite/sql_identifier.h"

namespace quelm::db {

namespace {

// A lock the server cannot grant at once.
bool isConflict(const EngineError& error) {
    // A NOWAIT refusal comes back as a lock wait timeout, which codeOf maps to TableBusy.
    return error.code() == EngineErrorCode::TableBusy;
}

}  // namespace

ServerTableLocks::ServerTableLocks(const Database& database, QString table,
                                   EngineConnection& connection)
    : database_(database), table_(std::move(table)), connection_(connection) {}

ServerTableLocks::~ServerTableLocks() {
    // Rolling back ends the transaction that holds the row lock; the connection then goes when the
    // optional is destroyed.
    if (tableLock_) {
        tableLock_->rollback();
    }
}

bool ServerTableLocks::lockTable(bool exclusive) {
    EngineConnection lock = serverConnection(database_, table_);
    // Made only when missing: even "IF NOT EXISTS" waits for the opens that hold its rows.
    if (!tableExists(lock, QStringLiteral("quelm_open_locks"))) {
        lock.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS quelm_open_locks "
                           "(name VARCHAR(255) PRIMARY KEY) COLLATE=utf8mb4_bin"));
    }
    // Inserted only when missing: inserting over a row another open holds would wait for it.
    {
        EngineStatement known(lock,
                              QStringLiteral("SELECT 1 FROM quelm_open_locks WHERE name = ?"));
        known.bind({table_});
        if (!known.step()) {
            lock.execute(QStringLiteral("INSERT IGNORE INTO quelm_open_locks VALUES (?)"),
                         {table_});
        }
    }
    lock.execute(QStringLiteral("START TRANSACTION"));
    try {
        // In share mode any number of opens can hold the row together. FOR UPDATE fails while any
        // other open holds the row, and a shared request fails while an exclusive one holds it.
        lock.execute(QStringLiteral("SELECT name FROM quelm_open_locks WHERE name = ? ") +
                         (exclusive ? QStringLiteral("FOR UPDATE NOWAIT")
                                    : QStringLiteral("LOCK IN SHARE MODE NOWAIT")),
                     {table_});
    } catch (const EngineError& error) {
        if (isConflict(error)) {
            // On a conflict the new connection, with its open transaction, ends with this scope,
            // so nothing stays held.
            return false;
        }
        throw;
    }
    // Moved in only on success, which keeps the transaction and its row lock until the destructor.
    tableLock_.emplace(std::move(lock));
    return true;
}

bool ServerTableLocks::lockRecord(qint64 rowid) {
    connection_.beginWrite();
    try {
        connection_.execute(QStringLiteral("SELECT rowid FROM ") + quoteIdentifier(table_) +
                                QStringLiteral(" WHERE rowid = ? FOR UPDATE NOWAIT"),
                            {rowid});
    } catch (const EngineError& error) {
        // Rolled back before returning or rethrowing, so the table's connection is not left inside
        // a transaction.
        connection_.rollback();
        if (isConflict(error)) {
            return false;
        }
        throw;
    }
    return true;
}

void ServerTableLocks::unlockRecord(qint64 /*rowid*/) {
    try {
        connection_.commit();
    } catch (...) {
        connection_.rollback();
        throw;
    }
}

}  // namespace quelm::db
