/*
 * Opens one table for a TableFile: the constructor finds the table through the session, checks
 * that it exists, takes the table lock and connects. It then refuses the table when it has a
 * stored password the session does not hold. For a local file the lock file is locked before the
 * engine connection opens. For a server table the connection is made first, because both the
 * existence check and the locks go through it.
 */
#include "platform/db/table_file.h"

#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "platform/db/server_table_locks.h"
#include "platform/db/table_lock_file.h"
#include "platform/db/table_password.h"
#include "platform/db/table_schema.h"

#include <QFileInfo>

namespace quelm::db {

TableFile::TableFile(const Session& session, const QString& databaseName, const QString& tableName,
                     Access access, EngineConnection::Mode mode)
    : location_(session.locateTable(databaseName, tableName)),
      onServer_(session.serverDatabase(databaseName) != nullptr) {
    const QString& name = location_.filePath;
    if (onServer_) {
        const Database& database = *session.serverDatabase(databaseName);
        // Only a read-only open may share the session's connection of one moment. momentConnection
        // may still give none, and then the table gets its own connection.
        if (mode == EngineConnection::Mode::ReadOnly) {
            moment_ = session.momentConnection(database, location_.sqlName);
        }
        if (moment_) {
            connection_ = std::make_unique<EngineConnection>(
                serverConnectionSharing(*moment_, location_.sqlName));
        } else {
            connection_ =
                std::make_unique<EngineConnection>(serverConnection(database, location_.sqlName));
        }
        if (!tableExists(*connection_, location_.sqlName)) {
            throw EngineError(EngineErrorCode::TableNotFound,
                              QStringLiteral("Table \"%1\" does not exist (server %2).")
                                  .arg(name, serverAddress(database)));
        }
        locks_ = std::make_unique<ServerTableLocks>(database, location_.sqlName, *connection_);
        lock(access);
    } else {
        if (!QFileInfo(name).isFile()) {
            throw EngineError(EngineErrorCode::TableNotFound,
                              QStringLiteral("Table \"%1\" does not exist.").arg(name));
        }
        locks_ = std::make_unique<TableLockFile>(name);
        lock(access);
        connection_ = std::make_unique<EngineConnection>(name, mode);
    }
    // If this throws, the members already built are destroyed, so the locks and the connection
    // taken above end with the failed construction.
    if (const auto stored = readStoredPassword(*connection_, location_.sqlName);
        stored && !session.holdsPasswordFor(*stored)) {
        throw EngineError(
            EngineErrorCode::PasswordRequired,
            QStringLiteral("Table %1 is protected by a password that the session does not hold.")
                .arg(name));
    }
}

void TableFile::lock(Access access) {
    const bool exclusive = access == Access::Exclusive;
    // The message follows which request failed: an exclusive lock conflicts with any other open,
    // and a shared one only with an exclusive holder.
    if (!locks_->lockTable(exclusive)) {
        throw EngineError(
            EngineErrorCode::TableBusy,
            exclusive
                ? QStringLiteral("Table %1 is open in another program.").arg(path())
                : QStringLiteral("Table %1 is open exclusively in another program.").arg(path()));
    }
}

}  // namespace quelm::db
