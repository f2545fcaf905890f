#pragma once

#include "link/payroll_objects/t_connection.h"
#include "platform/payroll_objects/connection_factory.h"
#include "platform/payroll_objects/payroll_objects.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quelm::link {

struct TSageEmployee;

// A payment line of the current company and what it holds for pay period 0.
struct PaymentSlot {
    std::int32_t position = -1;
    std::int32_t reference = 0;
    double hours = 0;
    double rate = 0;
    double defaultRate = 0;
};

// The link's payroll access layer: the connection wrapper, the company and the employee cursor of
// one run, from ConnectToDB to DisconnectDB. Failures of the payroll data objects throw
// quelm::Error with the component's text; refused lines are appended to the run's error list.
// What the user is told when connecting failed with `failure`: the wrong user name or password
// is named when the failure is exactly the payroll's text for it.
QString connectFailureText(const QString& failure);

class PayrollAccess;

// A run of the company that happens whole or not at all: begun with the object, made durable by
// end(), dropped when the object goes without it (a failure half way).
class WholeRun {
public:
    WholeRun(PayrollAccess& payroll, const std::function<void()>& waiting);
    ~WholeRun();
    WholeRun(const WholeRun&) = delete;
    WholeRun& operator=(const WholeRun&) = delete;

    void end();

private:
    PayrollAccess* payroll_;
};

class PayrollAccess {
public:
    explicit PayrollAccess(payroll::ConnectionFactory factory);
    ~PayrollAccess();
    PayrollAccess(const PayrollAccess&) = delete;
    PayrollAccess& operator=(const PayrollAccess&) = delete;

    // A fresh connection wrapper with the company reference cleared (the first step of Connect).
    void createConnection();
    // Opens the company and takes its employee cursor; fails with "Error! Could not connect to
    // Sage\rCode <code> - <text>" from the connection's last error.
    void ConnectToDB(const QString& databasePath, const QString& userName, const QString& password);
    // Makes the run's postings durable, then releases the company, the employee cursor and the
    // connection wrapper (those also when that fails).
    void DisconnectDB();

    // Posts from here on as one run, durable together at endRun, where the payroll offers it;
    // `waiting` is called once when another program's run has to be waited for.
    void beginRun(const std::function<void()>& waiting);
    // Makes what the run posted durable; nothing to do outside a run.
    void endRun();
    // Drops what the run posted, where the payroll offers runs; nothing to do outside a run.
    void abortRun() noexcept;

    bool hasEmployees();
    void FirstEmployee();
    // Moves to the next employee; false, without moving, on the last one.
    bool NextEmployee();
    void GetCurrentEmployee(TSageEmployee& employee);

    // Writes the hours into the employee's payment line at the pay index (replacing them),
    // restores its default rate when asked, and stores the employee.
    void AddEmployeePayment(const TSageEmployee& employee, std::int32_t payIndex,
                            bool restoreDefaultRate, QStringList& errors, double hours);
    // The same into the payment line with the payment reference. Any failure refuses the line
    // with the rate text, so no line goes unposted without a word.
    void AddEmployeePaymentCompany(const TSageEmployee& employee, std::int32_t paymentReference,
                                   bool restoreDefaultRate, QStringList& errors, double hours);

    // The payment line a line of the file would write, found as the two calls above find it, and
    // read without writing anything; none, with the refusal appended to `errors`, when there is
    // no such line.
    std::optional<PaymentSlot> findPaymentLine(const TSageEmployee& employee, bool companyPay,
                                               std::int16_t rateNumber, QStringList& errors);
    // Every payment line of the employee at the cursor index, in position order.
    std::vector<PaymentSlot> paymentLines(std::int32_t employeeIndex);
    // The employee at the cursor index, or the employee's reference when the index no longer
    // holds it: what the journal recorded may have moved.
    std::optional<std::int32_t> indexOfEmployee(std::int32_t reference, std::int32_t index);
    // Sets hours and rate of one payment line and stores the employee.
    void writeLine(std::int32_t employeeIndex, std::int32_t position, double hours, double rate);

private:
    // Payment lines are written for pay period 0 only.
    static constexpr std::int32_t kPayPeriod = 0;

    void check(payroll::Status status) const;
    payroll::IEmployee& cursor() const;
    bool moveToReference(payroll::IEmployeePayment& payment, std::int32_t reference);
    void writeHours(payroll::IEmployeePayment& payment, bool restoreDefaultRate, double hours);
    // "<works number> - <initials> <surname>" of the cursor's current employee.
    QString currentEmployeeDescription() const;
    QString describe(const TSageEmployee& employee, bool onEmployee) const;
    void dropUnstoredWrites();
    static QString rateRefusal(std::int32_t rate, const QString& employee);

    payroll::ConnectionFactory factory_;
    std::unique_ptr<payroll::TConnection> connection_;
    std::shared_ptr<payroll::ICompany> company_;
    std::shared_ptr<payroll::IEmployee> employee_;
};

}  // namespace quelm::link
