#include "platform/payroll_store/store_session.h"

#include "link/payroll_objects/status_codes.h"
#include "platform/payroll_store/lock_file.h"
#include "platform/payroll_store/password_hash.h"
#include "platform/payroll_store/sqlite_statement.h"
#include "platform/payroll_store/store_database.h"
#include "platform/payroll_store/store_failure.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace quelm::payroll {

namespace {

constexpr char kSelectLines[] =
    "SELECT reference, default_rate FROM payment_lines WHERE employee = ?1 ORDER BY position";

// A value for a period the line never had starts from no hours at the line's default rate.
constexpr char kStoreValue[] = R"sql(
INSERT INTO pay_period_values(employee, line, period, hours, rate)
    SELECT ?1, ?2, ?3, coalesce(?4, 0), coalesce(?5, default_rate)
    FROM payment_lines WHERE employee = ?1 AND position = ?2
    ON CONFLICT(employee, line, period)
    DO UPDATE SET hours = coalesce(?4, hours), rate = coalesce(?5, rate)
)sql";

void bindOptional(SqliteStatement& statement, int parameter, const std::optional<double>& value) {
    if (value) {
        statement.bind(parameter, *value);
    } else {
        statement.bindNull(parameter);
    }
}

}  // namespace

StoreSession::StoreSession(const QString& path) {
    // Nothing is made beside a file that is not a company.
    if (QFileInfo::exists(path) && looksLikeDatabase(path)) {
        locks_ = std::make_unique<LockFile>(path);
        if (!locks_->lockCompanyShared()) {
            throw StoreFailure(
                kLockViolation,
                QStringLiteral("The payroll company %1 is being replaced").arg(path));
        }
    }
    database_ = StoreDatabase::openExisting(path);
    selectLines_ = std::make_unique<SqliteStatement>(database_->handle(), kSelectLines);
    storeValue_ = std::make_unique<SqliteStatement>(database_->handle(), kStoreValue);
}

StoreSession::~StoreSession() {
    close();
}

void StoreSession::close() {
    selectLines_.reset();
    storeValue_.reset();
    database_.reset();
    locks_.reset();
}

sqlite3* StoreSession::handle() const {
    return database_->handle();
}

bool StoreSession::acceptsLogin(const QString& userName, const QString& password) {
    SqliteStatement select(handle(), "SELECT password_hash FROM users WHERE name = ?1");
    select.bind(1, userName);
    const QString stored = select.step() ? select.text(0) : unmatchableHash();
    return passwordMatches(password, stored);
}

std::vector<EmployeeRecord> StoreSession::employees() {
    SqliteStatement select(handle(),
                           "SELECT reference, works_number, forename, surname, initials"
                           " FROM employees ORDER BY position");
    std::vector<EmployeeRecord> employees;
    while (select.step()) {
        employees.push_back({static_cast<std::int32_t>(select.integer(0)), select.text(1),
                             select.text(2), select.text(3), select.text(4)});
    }
    return employees;
}

std::vector<PaymentLineRecord> StoreSession::paymentLines(std::int32_t employeeReference) {
    std::vector<PaymentLineRecord> lines;
    selectLines_->bind(1, std::int64_t{employeeReference});
    while (selectLines_->step()) {
        lines.push_back(
            {static_cast<std::int32_t>(selectLines_->integer(0)), selectLines_->real(1)});
    }
    selectLines_->reset();
    return lines;
}

void StoreSession::storeValues(std::int32_t employeeReference,
                               const std::vector<PendingValue>& values,
                               const std::function<void()>& beforeCommit) {
    // Immediate: the write lock is taken (or waited for) at the start, never half-way.
    executeSql(handle(), "BEGIN IMMEDIATE");
    try {
        for (const PendingValue& value : values) {
            storeValue_->bind(1, std::int64_t{employeeReference})
                .bind(2, std::int64_t{value.line})
                .bind(3, std::int64_t{value.period});
            bindOptional(*storeValue_, 4, value.hours);
            bindOptional(*storeValue_, 5, value.rate);
            storeValue_->run();
            if (sqlite3_changes(handle()) != 1) {
                throw StoreFailure(kUnspecifiedError,
                                   QStringLiteral("Payment line %1 of employee %2 is missing")
                                       .arg(value.line)
                                       .arg(employeeReference));
            }
        }
        beforeCommit();
        executeSql(handle(), "COMMIT");
    } catch (...) {
        sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace quelm::payroll
