/*
 * Holds one open company for a logged-in connection: a shared lock beside the file, the database,
 * and statements prepared once and reused. Reads go through those statements. storeValues writes
 * one employee's pending values either in their own immediate transaction or, between beginRun and
 * endRun, inside one transaction for the whole run with a savepoint per employee. During a run,
 * stored values are read once into runValues_ and answered from there.
 */
#include "platform/payroll_store/store_session.h"

#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/lock_file.h"
#include "platform/payroll_store/password_hash.h"
#include "platform/payroll_store/store_database.h"
#include "platform/payroll_store/store_failure.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QFileInfo>

namespace quelm::payroll {

namespace {

const QString kSelectLines = QStringLiteral(
    "SELECT reference, default_rate FROM payment_lines WHERE employee = ?1 ORDER BY position");

const QString kSelectValue = QStringLiteral(
    "SELECT hours, rate FROM pay_period_values WHERE employee = ?1 AND line = ?2 AND period = ?3");

const QString kSelectAllValues =
    QStringLiteral("SELECT employee, line, period, hours, rate FROM pay_period_values");

// A value for a period the line never had starts from no hours at the line's default rate.
const QString kStoreValue = QStringLiteral(R"sql(
INSERT INTO pay_period_values(employee, line, period, hours, rate)
    SELECT ?1, ?2, ?3, coalesce(?4, 0), coalesce(?5, default_rate)
    FROM payment_lines WHERE employee = ?1 AND position = ?2
    ON CONFLICT(employee, line, period)
    DO UPDATE SET hours = coalesce(?4, hours), rate = coalesce(?5, rate)
    RETURNING hours, rate
)sql");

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
        // A refused shared lock is reported as a lock violation before the database is opened.
        if (!locks_->lockCompanyShared()) {
            throw StoreFailure(
                kLockViolation,
                QStringLiteral("The payroll company %1 is being replaced").arg(path));
        }
    }
    database_ = StoreDatabase::openExisting(path);
    // These statements are prepared once per session and reused for every call, whereas the login
    // and listing queries are prepared on each use.
    withStoreFailures([&] {
        selectLines_ = std::make_unique<SqliteStatement>(connection(), kSelectLines);
        storeValue_ = std::make_unique<SqliteStatement>(connection(), kStoreValue);
        selectValue_ = std::make_unique<SqliteStatement>(connection(), kSelectValue);
        beginStep_ =
            std::make_unique<SqliteStatement>(connection(), QStringLiteral("SAVEPOINT employee"));
        endStep_ =
            std::make_unique<SqliteStatement>(connection(), QStringLiteral("RELEASE employee"));
    });
}

StoreSession::~StoreSession() {
    close();
}

void StoreSession::close() {
    // A run not ended is dropped with the connection: the company stays as before it.
    inRun_ = false;
    runValues_.reset();
    // Statements go before the database they were prepared on, and the lock goes only after the
    // file is closed.
    selectLines_.reset();
    storeValue_.reset();
    selectValue_.reset();
    beginStep_.reset();
    endStep_.reset();
    database_.reset();
    locks_.reset();
}

SqliteConnection& StoreSession::connection() const {
    return database_->connection();
}

bool StoreSession::acceptsLogin(const QString& userName, const QString& password) const {
    const QString stored = withStoreFailures([&] {
        // name is declared COLLATE NOCASE, so the user name matches regardless of letter case.
        SqliteStatement select(connection(),
                               QStringLiteral("SELECT password_hash FROM users WHERE name = ?1"));
        select.bind(1, userName);
        if (select.step()) {
            return select.text(0);
        }
        SqliteStatement anyUser(
            connection(), QStringLiteral("SELECT password_hash FROM users ORDER BY rowid LIMIT 1"));
        // An unknown name still gets a full check, against an unmatchable hash at the cost of the
        // company's first user, or at the default cost when there are no users.
        return unmatchableHash(anyUser.step() ? anyUser.text(0) : QString());
    });
    // This call sits outside withStoreFailures, so passwordMatches's own StoreFailure for a
    // too-costly hash reaches the caller unchanged.
    return passwordMatches(password, stored);
}

std::vector<EmployeeRecord> StoreSession::employees() const {
    return withStoreFailures([&] {
        SqliteStatement select(connection(),
                               QStringLiteral("SELECT reference, works_number, forename, surname,"
                                              " initials FROM employees ORDER BY position"));
        std::vector<EmployeeRecord> employees;
        while (select.step()) {
            employees.push_back({static_cast<std::int32_t>(select.integer(0)), select.text(1),
                                 select.text(2), select.text(3), select.text(4)});
        }
        return employees;
    });
}

std::vector<PaymentLineRecord> StoreSession::paymentLines(std::int32_t employeeReference) const {
    return withStoreFailures([&] {
        std::vector<PaymentLineRecord> lines;
        // The reset below clears the bindings; a failing step has already reset the statement
        // itself.
        selectLines_->bind(1, std::int64_t{employeeReference});
        while (selectLines_->step()) {
            lines.push_back(
                {static_cast<std::int32_t>(selectLines_->integer(0)), selectLines_->real(1)});
        }
        selectLines_->reset();
        return lines;
    });
}

std::optional<StoredValue> StoreSession::storedValue(std::int32_t employeeReference,
                                                     std::int32_t line, std::int32_t period) const {
    return withStoreFailures([&] {
        // In a run, the first lookup loads every stored value so that later lookups need no query.
        // Writes made during the run keep this cache current.
        if (inRun_) {
            if (!runValues_) {
                runValues_ = allStoredValues();
            }
            const auto held = runValues_->constFind({employeeReference, line, period});
            return held == runValues_->cend() ? std::nullopt : std::optional(*held);
        }
        selectValue_->bind(1, std::int64_t{employeeReference})
            .bind(2, std::int64_t{line})
            .bind(3, std::int64_t{period});
        std::optional<StoredValue> value;
        if (selectValue_->step()) {
            value = StoredValue{selectValue_->real(0), selectValue_->real(1)};
        }
        selectValue_->reset();
        return value;
    });
}

void StoreSession::storeValues(std::int32_t employeeReference,
                               const std::vector<PendingValue>& values,
                               const std::function<void()>& beforeCommit) {
    withStoreFailures([&] {
        if (inRun_) {
            // A savepoint keeps this employee all or nothing inside the run's transaction.
            beginStep_->run();
            // Collects what the upsert returned, so the cache can be updated once the savepoint is
            // released.
            std::vector<std::pair<ValueKey, StoredValue>> stored;
            try {
                stored = storeEach(employeeReference, values);
                beforeCommit();
            } catch (...) {
                // Rolling back to the savepoint and releasing it removes only this employee's
                // writes, and the run's transaction stays open for the next employee.
                connection().executeScript(
                    QStringLiteral("ROLLBACK TO employee; RELEASE employee"));
                throw;
            }
            endStep_->run();
            // When the cache is not loaded yet, a later load reads these rows from the open
            // transaction, so there is nothing to add.
            if (runValues_) {
                for (const auto& [key, value] : stored) {
                    runValues_->insert(key, value);
                }
            }
            return;
        }
        // Outside a run, each call takes its own write lock, without a waiting callback.
        beginWriting({});
        try {
            storeEach(employeeReference, values);
            beforeCommit();
            // This check comes last before COMMIT, after the hook, so a replaced or shortened file
            // gets no commit.
            database_->checkStillAtItsPath();
            connection().executeScript(QStringLiteral("COMMIT"));
        } catch (...) {
            connection().rollback();
            throw;
        }
    });
}

QHash<ValueKey, StoredValue> StoreSession::allStoredValues() const {
    SqliteStatement select(connection(), kSelectAllValues);
    QHash<ValueKey, StoredValue> values;
    while (select.step()) {
        values.insert({static_cast<std::int32_t>(select.integer(0)),
                       static_cast<std::int32_t>(select.integer(1)),
                       static_cast<std::int32_t>(select.integer(2))},
                      {select.real(3), select.real(4)});
    }
    return values;
}

std::vector<std::pair<ValueKey, StoredValue>> StoreSession::storeEach(
    std::int32_t employeeReference, const std::vector<PendingValue>& values) {
    std::vector<std::pair<ValueKey, StoredValue>> stored;
    for (const PendingValue& value : values) {
        storeValue_->bind(1, std::int64_t{employeeReference})
            .bind(2, std::int64_t{value.line})
            .bind(3, std::int64_t{value.period});
        // A null hours or rate keeps the stored value; a new row starts from 0 hours at the line's
        // default rate. Example: stored 8 hours at 12.5, with hours 10 and no rate, becomes 10
        // hours at 12.5.
        bindOptional(*storeValue_, 4, value.hours);
        bindOptional(*storeValue_, 5, value.rate);
        // No row comes back when the employee has no such payment line.
        const bool found = storeValue_->step();
        if (found) {
            stored.push_back({{employeeReference, value.line, value.period},
                              {storeValue_->real(0), storeValue_->real(1)}});
        }
        // The statement is reset before any throw, so it is left clean either way.
        storeValue_->reset();
        if (!found) {
            throw StoreFailure(kUnspecifiedError,
                               QStringLiteral("Payment line %1 of employee %2 is missing")
                                   .arg(value.line)
                                   .arg(employeeReference));
        }
    }
    return stored;
}

void StoreSession::beginRun(const std::function<void()>& waiting) {
    // A second beginRun while a run is open does nothing; the write lock is taken up front.
    if (inRun_) {
        return;
    }
    withStoreFailures([&] { beginWriting(waiting); });
    runValues_.reset();
    inRun_ = true;
}

void StoreSession::endRun() {
    if (!inRun_) {
        return;
    }
    // The run counts as over before the commit is tried, so a failed commit leaves no run open and
    // its writes are rolled back.
    inRun_ = false;
    runValues_.reset();
    withStoreFailures([&] {
        try {
            database_->checkStillAtItsPath();
            // With full sync the commit is the run's one wait for the disk.
            connection().executeScript(QStringLiteral("COMMIT"));
        } catch (...) {
            connection().rollback();
            throw;
        }
    });
}

void StoreSession::abortRun() noexcept {
    if (!inRun_) {
        return;
    }
    inRun_ = false;
    runValues_.reset();
    // Everything the run wrote, for every employee, is dropped.
    connection().rollback();
}

void StoreSession::beginWriting(const std::function<void()>& waiting) {
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
        try {
            // Immediate: the write lock is taken (or waited for) at the start, never half-way.
            connection().executeScript(QStringLiteral("BEGIN IMMEDIATE"));
            return;
        } catch (const SqliteError& error) {
            // Only a busy answer is retried; any other failure leaves at once.
            if (!error.isBusy()) {
                throw;
            }
        }
        // The limit counts from the first attempt. The message divides writeWaitLimit_'s count by
        // 1000, so 2500 reads as 2.5 seconds.
        if (std::chrono::steady_clock::now() - start >= writeWaitLimit_) {
            throw StoreFailure(
                kLockViolation,
                QStringLiteral("Another program kept the payroll company busy for more than %1 "
                               "seconds; nothing was stored")
                    .arg(static_cast<double>(writeWaitLimit_.count()) / 1000));
        }
        // The caller's waiting callback runs once, at the first busy answer, and later retries
        // continue silently.
        if (waiting && !told) {
            waiting();
            told = true;
        }
    }
}

}  // namespace quelm::payroll
