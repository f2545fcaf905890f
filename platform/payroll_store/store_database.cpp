#include "platform/payroll_store/store_database.h"

#include "link/payroll_objects/status_codes.h"
#include "platform/payroll_store/lock_file.h"
#include "platform/payroll_store/sqlite_statement.h"
#include "platform/payroll_store/store_failure.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace quelm::payroll {

namespace {

// Marks the file as a payroll company ("QPCS") and gives the layout's version.
constexpr std::int64_t kApplicationId = 0x51504353;
constexpr std::int64_t kLayoutVersion = 1;

constexpr char kSchema[] = R"sql(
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
)sql";

std::int64_t pragmaValue(sqlite3* handle, const char* sql) {
    SqliteStatement statement(handle, sql);
    return statement.step() ? statement.integer(0) : 0;
}

}  // namespace

StoreDatabase::StoreDatabase(const QString& path, int openFlags) : path_(path) {
    const int code =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_, openFlags, nullptr);
    if (code != SQLITE_OK) {
        const StoreFailure failure = StoreFailure::fromSqlite(
            handle_, code, QStringLiteral("Cannot open the payroll company %1").arg(path));
        sqlite3_close(handle_);
        throw failure;
    }
    sqlite3_busy_timeout(handle_, static_cast<int>(LockFile::kWait.count()));
    sqlite3_extended_result_codes(handle_, 1);
}

StoreDatabase::~StoreDatabase() {
    sqlite3_close(handle_);
}

std::unique_ptr<StoreDatabase> StoreDatabase::openExisting(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        throw StoreFailure(kFileNotFound,
                           QStringLiteral("The payroll company %1 does not exist").arg(path));
    }
    if (!looksLikeDatabase(path)) {
        throw StoreFailure(kUnspecifiedError,
                           QStringLiteral("%1 is not a payroll company file").arg(path));
    }
    std::unique_ptr<StoreDatabase> database(new StoreDatabase(path, SQLITE_OPEN_READWRITE));
    database->checkIsCompany();
    executeSql(database->handle_, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
    return database;
}

std::unique_ptr<StoreDatabase> StoreDatabase::createNew(const QString& path) {
    std::unique_ptr<StoreDatabase> database(
        new StoreDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    sqlite3* handle = database->handle_;
    executeSql(handle,
               "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
               " PRAGMA foreign_keys = ON;");
    executeSql(handle, "BEGIN");
    executeSql(handle, kSchema);
    executeSql(handle, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                           .arg(kApplicationId)
                           .arg(kLayoutVersion)
                           .toUtf8()
                           .constData());
    executeSql(handle, "COMMIT");
    return database;
}

void StoreDatabase::checkIsCompany() {
    std::int64_t applicationId = 0;
    try {
        applicationId = pragmaValue(handle_, "PRAGMA application_id");
    } catch (const StoreFailure& failure) {
        // A busy company is still a company; anything else unreadable is not one.
        if (failure.status() == kLockViolation) {
            throw;
        }
    }
    if (applicationId != kApplicationId) {
        throw StoreFailure(kUnspecifiedError,
                           QStringLiteral("%1 is not a payroll company file").arg(path_));
    }
    if (pragmaValue(handle_, "PRAGMA user_version") > kLayoutVersion) {
        throw StoreFailure(
            kUnspecifiedError,
            QStringLiteral("The payroll company %1 was made by a newer version of this system")
                .arg(path_));
    }
}

bool looksLikeDatabase(const QString& path) {
    static constexpr char kHeader[] = "SQLite format 3";  // and its NUL: 16 bytes
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           file.read(sizeof kHeader) == QByteArray(kHeader, sizeof kHeader);
}

}  // namespace quelm::payroll
