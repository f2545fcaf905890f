#pragma once

#include "platform/sqlite/sqlite_connection.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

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

    // Throws StoreFailure naming the file when the file at the path is no longer the one opened
    // whole: moved away, removed, replaced (a backup moved in over it) or cut short. Writes
    // committed then would go to a file nobody opens, and their log beside the path would be
    // applied to the other file.
    void checkStillAtItsPath() const;

private:
    // What tells one file from another at one path, and how long it was.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
    };

    StoreDatabase(const QString& path, SqliteConnection::Mode mode);
    void checkIsCompany();
    std::optional<Identity> identityAtPath() const;

    QString path_;
    SqliteConnection connection_;
    std::optional<Identity> opened_;
};

// Whether the file at `path` starts as an SQLite database does; looked at before a lock file is
// made beside it, so that opening some other file leaves nothing behind.
bool looksLikeDatabase(const QString& path);

}  // namespace quelm::payroll
