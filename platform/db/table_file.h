#pragma once

#include "platform/db/engine_connection.h"
#include "platform/db/session.h"
#include "platform/db/table_locks.h"

#include <QString>

#include <memory>

namespace quelm::db {

// One table opened as every table and query opens it: found through the session, locked against
// other programs (shared, or alone), connected, and let in only when the session holds its
// password. A table of a server database is the server's table, on a connection of its own, or
// opened read-only by a session that reads as of one moment, on that moment's connection.
// Each step's failure is an engine error naming the table; the locks last as long as the object.
class TableFile {
public:
    enum class Access { Shared, Exclusive };

    TableFile(const Session& session, const QString& databaseName, const QString& tableName,
              Access access, EngineConnection::Mode mode);

    // The table file, or for a server table "<database object>:<table>"; what messages name.
    const QString& path() const { return location_.filePath; }
    // The SQL name of the table inside the file or the server database.
    const QString& sqlName() const { return location_.sqlName; }
    // A server table is durable once committed: it has no file to sync.
    bool onServer() const { return onServer_; }
    TableLocks& locks() { return *locks_; }
    EngineConnection& connection() const { return *connection_; }

private:
    void lock(Access access);

    TableLocation location_;
    bool onServer_ = false;
    // The locks end after the connection, as they began before it.
    std::unique_ptr<TableLocks> locks_;
    // The session's connection of one moment, when the table is read on it: it outlives the
    // table's handle on it.
    std::shared_ptr<EngineConnection> moment_;
    std::unique_ptr<EngineConnection> connection_;
};

}  // namespace quelm::db
