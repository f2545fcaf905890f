#pragma once

#include "platform/db/engine_connection.h"
#include "platform/db/session.h"
#include "platform/db/table_lock_file.h"

#include <QString>

#include <memory>

namespace quelm::db {

// One table file opened as every table and query opens it: found through the session, locked
// against other programs (shared, or alone), connected, and let in only when the session holds
// its password. Each step's failure is an engine error naming the file; the locks last as long
// as the object.
class TableFile {
public:
    enum class Access { Shared, Exclusive };

    TableFile(const Session& session, const QString& databaseName, const QString& tableName,
              Access access, EngineConnection::Mode mode);

    const QString& path() const { return location_.filePath; }
    // The SQL name of the table inside the file.
    const QString& sqlName() const { return location_.sqlName; }
    TableLockFile& locks() { return *locks_; }
    EngineConnection& connection() const { return *connection_; }

private:
    TableLocation location_;
    std::unique_ptr<TableLockFile> locks_;
    std::unique_ptr<EngineConnection> connection_;
};

}  // namespace quelm::db
