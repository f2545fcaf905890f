/*
 * Builds StoreFailure values and maps SQLite's failures to payroll statuses. The text also becomes
 * what() of the runtime_error base.
 */
#include "platform/payroll_store/store_failure.h"

#include "platform/payroll_objects/status_codes.h"

#include <sqlite3.h>

namespace quelm::payroll {

namespace {

Status statusOf(const SqliteError& error) {
    // Only the primary code counts, so extended codes map with their family; anything not listed
    // becomes kUnspecifiedError.
    switch (error.primaryCode()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return kLockViolation;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return kAccessDenied;
        case SQLITE_FULL:
            return kDiskFull;
        default:
            return kUnspecifiedError;
    }
}

}  // namespace

StoreFailure::StoreFailure(Status status, QString text)
    : std::runtime_error(text.toStdString()), status_(status), text_(std::move(text)) {}

StoreFailure StoreFailure::fromSqlite(const SqliteError& error, const QString& context) {
    // Example: context "Cannot read the company" and SQLite's message give "Cannot read the
    // company: " followed by that message.
    return StoreFailure(statusOf(error), context + QStringLiteral(": ") + error.message());
}

StoreFailure StoreFailure::fromSqlite(const SqliteError& error) {
    // Preparing and binding a statement reads the company's layout; running it uses the data.
    const bool reading = error.operation() == SqliteError::Operation::Prepare ||
                         error.operation() == SqliteError::Operation::Bind;
    return fromSqlite(error, reading ? QStringLiteral("Cannot read the company")
                                     : QStringLiteral("Cannot use the company"));
}

}  // namespace quelm::payroll
