#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// One program's open company: the database, its prepared statements and the lock file, whose
// company lock it holds shared from open to close. Failures throw StoreFailure.
class StoreSession {
public:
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
    // Stores the values in one durable transaction. `beforeCommit` runs last inside it and may
    // throw to abandon the whole transaction.
    void storeValues(std::int32_t employeeReference, const std::vector<PendingValue>& values,
                     const std::function<void()>& beforeCommit);

    LockFile& locks() { return *locks_; }
    SqliteConnection& connection() const;

private:
    std::unique_ptr<LockFile> locks_;
    std::unique_ptr<StoreDatabase> database_;
    std::unique_ptr<SqliteStatement> selectLines_;
    std::unique_ptr<SqliteStatement> storeValue_;
};

}  // namespace quelm::payroll
