#pragma once

#include "platform/sqlite/sqlite_connection.h"

#include <QString>

#include <memory>

namespace quelm::payroll {

// A company file: one SQLite database marked as a payroll company, holding its users, employees
// and payment lines, and set for durable writes (write-ahead log, full sync). Failures throw
// StoreFailure.
class StoreDatabase {
public:
    // An existing company file; a missing file fails with kFileNotFound, a file that is not a
    // company with kUnspecifiedError.
    static std::unique_ptr<StoreDatabase> openExisting(const QString& path);
    // The tables of an empty company, in a new file at `path`.
    static std::unique_ptr<StoreDatabase> createNew(const QString& path);

    SqliteConnection& connection() { return connection_; }
    const QString& path() const { return path_; }

private:
    StoreDatabase(const QString& path, SqliteConnection::Mode mode);
    void checkIsCompany();

    QString path_;
    SqliteConnection connection_;
};

// Whether the file at `path` starts as an SQLite database does; looked at before a lock file is
// made beside it, so that opening some other file leaves nothing behind.
bool looksLikeDatabase(const QString& path);

}  // namespace quelm::payroll
