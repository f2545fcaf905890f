#include "platform/payroll_store/store_failure.h"

#include "link/payroll_objects/status_codes.h"

#include <sqlite3.h>

namespace quelm::payroll {

StoreFailure::StoreFailure(Status status, QString text)
    : std::runtime_error(text.toStdString()), status_(status), text_(std::move(text)) {}

StoreFailure StoreFailure::fromSqlite(sqlite3* database, int code, const QString& context) {
    Status status = kUnspecifiedError;
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            status = kLockViolation;
            break;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            status = kAccessDenied;
            break;
        case SQLITE_FULL:
            status = kDiskFull;
            break;
        default:
            break;
    }
    const char* detail = database ? sqlite3_errmsg(database) : sqlite3_errstr(code);
    return StoreFailure(status, context + QStringLiteral(": ") + QString::fromUtf8(detail));
}

}  // namespace quelm::payroll
