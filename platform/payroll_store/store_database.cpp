/*
 * Opens or creates a company file and checks that it really is one before the store uses it.
 * openExisting runs cheap file checks first, then opens the SQLite connection, confirms the
 * application id and layout version, and turns on full sync and foreign keys. createNew sets
 * write-ahead logging and builds the tables and marks in one transaction. Each StoreDatabase
 * records its file's device, inode and size at opening, and checkStillAtItsPath compares them
 * again before a commit. SQLite's own failures become StoreFailure throughout.
 */
#include "platform/payroll_store/store_database.h"

#include "common/shared_file_mode.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/lock_file.h"
#include "platform/payroll_store/store_failure.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quelm::payroll {

namespace {

// Marks the file as a payroll company ("QPCS") and gives the layout's version.
constexpr std::int64_t kApplicationId = 0x51504353;
// A file whose user_version is above this is refused as made by a newer system; lower versions are
// accepted.
constexpr std::int64_t kLayoutVersion = 1;

// payment_lines is keyed by employee reference, not by employees.position. pay_period_values names
// a line by its position within its employee.
const QString kSchema = QStringLiteral(R"sql(
CREATE TABLE users(
    name TEXT PRIMARY KEY COLLATE NOCASE,
    password_hash TEXT NOT NULL);
CREATE TABLE employees(
    position INTEGER PRIMARY KEY,
    reference INTEGER NOT NULL UNIQUE,
    works_number TEXT NOT NULL,
    forename TEXT NOT NULL,
    surname TEXT NOT NULL,
    initials TEXT NOT NULL);
CREATE TABLE payment_lines(
    employee INTEGER NOT NULL REFERENCES employees(reference),
    position INTEGER NOT NULL,
    reference INTEGER NOT NULL,
    default_rate REAL NOT NULL,
    PRIMARY KEY(employee, position)) WITHOUT ROWID;
CREATE TABLE pay_period_values(
    employee INTEGER NOT NULL,
    line INTEGER NOT NULL,
    period INTEGER NOT NULL,
    hours REAL NOT NULL,
    rate REAL NOT NULL,
    PRIMARY KEY(employee, line, period),
    FOREIGN KEY(employee, line) REFERENCES payment_lines(employee, position)) WITHOUT ROWID;
)sql");

std::int64_t pragmaValue(SqliteConnection& connection, const QString& sql) {
    SqliteStatement statement(connection, sql);
    // When no row comes back the result is 0, which never equals kApplicationId.
    return statement.step() ? statement.integer(0) : 0;
}

// Another program's write is waited for as long as its locks are.
SqliteConnection openCompany(const QString& path, SqliteConnection::Mode mode) {
    try {
        return SqliteConnection(path, mode, LockFile::kWait);
    } catch (const SqliteError& error) {
        throw StoreFailure::fromSqlite(
            error, QStringLiteral("Cannot open the payroll company %1").arg(path));
    }
}

}  // namespace

StoreDatabase::StoreDatabase(const QString& path, SqliteConnection::Mode mode)
    : path_(path), connection_(openCompany(path, mode)), opened_(identityAtPath()) {}

std::optional<StoreDatabase::Identity> StoreDatabase::identityAtPath() const {
    struct stat status = {};
    if (::stat(QFile::encodeName(path_).constData(), &status) != 0) {
        return std::nullopt;
    }
    return Identity{static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino),
                    static_cast<std::int64_t>(status.st_size)};
}

void StoreDatabase::checkStillAtItsPath() const {
    const std::optional<Identity> now = identityAtPath();
    // Example: a file opened at 8192 bytes and now 12288 bytes, with the same device and inode,
    // passes because it grew through writes. At 4096 bytes, with another inode, or with no file at
    // all, it throws.
    const bool same = opened_ && now && now->device == opened_->device &&
                      now->inode == opened_->inode && now->size >= opened_->size;
    if (!same) {
        throw StoreFailure(kUnspecifiedError,
                           QStringLiteral("The payroll company %1 was moved, removed, replaced or "
                                          "cut short while it was open; nothing more was stored")
                               .arg(path_));
    }
}

std::unique_ptr<StoreDatabase> StoreDatabase::openExisting(const QString& path) {
    // Permissions are checked before existence, so a file hidden by them is reported as access
    // denied rather than missing. An empty path skips this check and fails as missing.
    if (!path.isEmpty() && isHiddenByPermissions(path)) {
        throw StoreFailure(kAccessDenied,
                           QStringLiteral("The payroll company %1 cannot be reached: %2")
                               .arg(path, accessProblem(path)));
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        throw StoreFailure(kFileNotFound,
                           QStringLiteral("The payroll company %1 does not exist").arg(path));
    }
    if (!QFileInfo(path).isReadable()) {
        throw StoreFailure(kAccessDenied,
                           QStringLiteral("The payroll company %1 cannot be read: %2")
                               .arg(path, accessProblem(path)));
    }
    // The header is examined before any connection is opened, so a non-SQLite file is refused
    // without SQLite touching it.
    if (!looksLikeDatabase(path)) {
        throw StoreFailure(kUnspecifiedError,
                           QStringLiteral("%1 is not a payroll company file").arg(path));
    }
    std::unique_ptr<StoreDatabase> database(
        new StoreDatabase(path, SqliteConnection::Mode::ReadWrite));
    withStoreFailures([&] {
        database->checkIsCompany();
        database->connection_.executeScript(
            QStringLiteral("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;"));
    });
    return database;
}

std::unique_ptr<StoreDatabase> StoreDatabase::createNew(const QString& path) {
    std::unique_ptr<StoreDatabase> database(
        new StoreDatabase(path, SqliteConnection::Mode::Create));
    SqliteConnection& connection = database->connection_;
    withStoreFailures([&] {
        // The journal mode is set before BEGIN, because SQLite cannot switch to WAL inside a
        // transaction.
        connection.executeScript(
            QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                           " PRAGMA foreign_keys = ON;"));
        // Tables, application id and version are committed together, so the file is marked as a
        // company only once its whole schema is in place.
        connection.executeScript(QStringLiteral("BEGIN"));
        connection.executeScript(kSchema);
        connection.executeScript(
            QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                .arg(kApplicationId)
                .arg(kLayoutVersion));
        connection.executeScript(QStringLiteral("COMMIT"));
    });
    return database;
}

void StoreDatabase::checkIsCompany() {
    std::int64_t applicationId = 0;
    try {
        applicationId = pragmaValue(connection_, QStringLiteral("PRAGMA application_id"));
    } catch (const SqliteError& error) {
        // A busy company is still a company; one that cannot be opened is not told apart from
        // one that is not a company: why it cannot is said. SQLITE_CORRUPT and SQLITE_NOTADB:
        // damaged, or some other file.
        if (error.isBusy()) {
            // Busy stays an SqliteError; openExisting's withStoreFailures turns it into
            // kLockViolation.
            throw;
        }
        // The two codes named in the comment above are swallowed: applicationId stays 0, and the
        // file is refused below as not a company. Any other failure is reported as access denied.
        if (error.primaryCode() != 11 && error.primaryCode() != 26) {
            throw StoreFailure(kAccessDenied,
                               QStringLiteral("The payroll company %1 cannot be opened: %2")
                                   .arg(path_, openProblem(path_, error.message())));
        }
    }
    if (applicationId != kApplicationId) {
        throw StoreFailure(kUnspecifiedError,
                           QStringLiteral("%1 is not a payroll company file").arg(path_));
    }
    // This read sits outside the try, so its failures reach the caller as SqliteError.
    if (pragmaValue(connection_, QStringLiteral("PRAGMA user_version")) > kLayoutVersion) {
        throw StoreFailure(
            kUnspecifiedError,
            QStringLiteral("The payroll company %1 was made by a newer version of this system")
                .arg(path_));
    }
}

bool looksLikeDatabase(const QString& path) {
    static constexpr char kHeader[] = "SQLite format 3";  // and its NUL: 16 bytes
    QFile file(path);
    // sizeof counts the NUL, so 16 bytes are compared; a shorter file or one that cannot be opened
    // gives false.
    return file.open(QIODevice::ReadOnly) &&
           file.read(sizeof kHeader) == QByteArray(kHeader, sizeof kHeader);
}

}  // namespace quelm::payroll
