#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quelm {
class SqliteConnection;
class SqliteStatement;
}  // namespace quelm

namespace quelm::payroll {

class LockFile;
class StoreDatabase;

struct EmployeeRecord {
    std::int32_t reference = 0;
    QString worksNumber;
    QString forename;
    QString surname;
    QString initials;
};

struct PaymentLineRecord {
    std::int32_t reference = 0;
    double defaultRate = 0;
};

// A value written through a payment line and not yet stored; an empty side is left as it is.
struct PendingValue {
    std::int32_t line = 0;
    std::int32_t period = 0;
    std::optional<double> hours;
    std::optional<double> rate;
};

// The hours and rate a payment line holds for one pay period.
struct StoredValue {
    double hours = 0;
    double rate = 0;
};

// Where a value is stored: employee reference, payment line position and pay period.
struct ValueKey {
    std::int32_t employee = 0;
    std::int32_t line = 0;
    std::int32_t period = 0;
    friend bool operator==(const ValueKey&, const ValueKey&) = default;
    friend size_t qHash(const ValueKey& key, size_t seed = 0) {
        return qHashMulti(seed, key.employee, key.line, key.period);
    }
};

// One program's open company: the database, its prepared statements and the lock file, whose
// company lock it holds shared from open to close. Failures throw StoreFailure.
class StoreSession {
public:
    // How long a write waits for another program's run to end before it gives up; far above
    // the few seconds a run of tens of thousands of lines holds the company.
    static constexpr std::chrono::milliseconds kWriteWaitLimit = std::chrono::minutes(5);

    explicit StoreSession(const QString& path);
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    // Closing ends every lock of this session; the objects that still hold it then fail.
    void close();
    bool isOpen() const { return database_ != nullptr; }

    bool acceptsLogin(const QString& userName, const QString& password) const;
    // All employees in cursor order.
    std::vector<EmployeeRecord> employees() const;
    // The employee's payment lines in position order.
    std::vector<PaymentLineRecord> paymentLines(std::int32_t employeeReference) const;
    // What the line holds for the period as this session sees it; none for a period never written.
    std::optional<StoredValue> storedValue(std::int32_t employeeReference, std::int32_t line,
                                           std::int32_t period) const;
    // Stores the values all or nothing. Outside a run that is one durable transaction; inside
    // one the values become durable with the run. `beforeCommit` runs last and may throw to
    // abandon all of them.
    void storeValues(std::int32_t employeeReference, const std::vector<PendingValue>& values,
                     const std::function<void()>& beforeCommit);

    // A run: one transaction holding the company's writes from beginRun to endRun, so that the
    // run's updates become durable together (see run_scope.h). `waiting` is called once when
    // another program's run has to be waited for.
    void beginRun(const std::function<void()>& waiting);
    void endRun();
    // Drops what the run stored; nothing to do outside a run.
    void abortRun() noexcept;
    bool inRun() const { return inRun_; }
    // Tests shorten the wait to see a waiting writer give up.
    void setWriteWaitLimit(std::chrono::milliseconds limit) { writeWaitLimit_ = limit; }

    LockFile& locks() { return *locks_; }
    SqliteConnection& connection() const;

private:
    // Starts a write transaction, waiting up to the limit for another program's run.
    void beginWriting(const std::function<void()>& waiting);
    // Stores the values and says what each line holds afterwards.
    std::vector<std::pair<ValueKey, StoredValue>> storeEach(
        std::int32_t employeeReference, const std::vector<PendingValue>& values);
    // Every stored value of the company, read in one query.
    QHash<ValueKey, StoredValue> allStoredValues() const;

    std::chrono::milliseconds writeWaitLimit_ = kWriteWaitLimit;
    bool inRun_ = false;
    // Inside a run no other program writes the company: what its lines hold is read once for the
    // whole run and kept up to date by the run's own stores (a run reads a value for every line).
    mutable std::optional<QHash<ValueKey, StoredValue>> runValues_;
    std::unique_ptr<LockFile> locks_;
    std::unique_ptr<StoreDatabase> database_;
    std::unique_ptr<SqliteStatement> selectLines_;
    std::unique_ptr<SqliteStatement> storeValue_;
    std::unique_ptr<SqliteStatement> selectValue_;
    // An employee's step inside a run, prepared once: a run takes one per line it posts.
    std::unique_ptr<SqliteStatement> beginStep_;
    std::unique_ptr<SqliteStatement> endStep_;
};

}  // namespace quelm::payroll
