/*
 * Reads and writes one payroll company's employees and their payment lines through a connection
 * the factory makes. All access goes through a single employee cursor: it is moved to an
 * employee's index, its payment lines are walked by position or matched by reference, and a write
 * is stored only by the cursor's Update. Calls are expected in this order: createConnection,
 * ConnectToDB, then a run through beginRun or WholeRun, and finally DisconnectDB, which ends the
 * run and releases every object. Failed statuses are passed to the connection's check. Posting
 * failures that concern one line are appended to an error list rather than thrown.
 */
#include "link/payroll_access.h"

#include "common/error.h"
#include "link/employee_list.h"

#include <QScopeGuard>

#include <utility>

namespace quelm::link {

using payroll::failed;
using payroll::IEmployeePayment;
using payroll::Status;

// The failure text "Invalid clipboard format" is reported as an incorrect user name or password.
// Any other failure is shown in brackets after the same heading.
QString connectFailureText(const QString& failure) {
    if (failure == QLatin1String("Invalid clipboard format")) {
        return QStringLiteral("Unable to connect to Sage\rUsername or Password is Incorrect (") +
               failure + QLatin1Char(')');
    }
    return QStringLiteral("Unable to connect to Sage\r(") + failure + QLatin1Char(')');
}

PayrollAccess::PayrollAccess(payroll::ConnectionFactory factory) : factory_(std::move(factory)) {}

PayrollAccess::~PayrollAccess() = default;

// Disconnects first, so an earlier connection, its run and its objects are released before the
// factory makes the next one.
void PayrollAccess::createConnection() {
    DisconnectDB();
    connection_ = std::make_unique<payroll::TConnection>(factory_());
}

// createConnection must have run first. An Error from connecting or from getting the objects is
// replaced by the code and text of the connection's last error.
void PayrollAccess::ConnectToDB(const QString& databasePath, const QString& userName,
                                const QString& password) {
    if (!connection_) {
        throw Error(QStringLiteral("No connection wrapper"));
    }
    try {
        connection_->ConnectToDatabase(databasePath, userName, password);
        company_ = connection_->GetCompany();
        employee_ = connection_->GetEmployee();
    } catch (const Error&) {
        // A failure to read the last error passes on as it is.
        const payroll::LastErrorDetails lastError = connection_->readLastError();
        throw Error(QStringLiteral("Error! Could not connect to Sage\rCode %1 - %2")
                        .arg(QString::number(lastError.code), lastError.text));
    }
}

void PayrollAccess::DisconnectDB() {
    // The guard releases the company, the cursor and the connection even when endRun throws.
    const auto released = qScopeGuard([this] {
        company_.reset();
        employee_.reset();
        connection_.reset();
    });
    endRun();
}

void PayrollAccess::beginRun(const std::function<void()>& waiting) {
    if (!connection_) {
        throw Error(QStringLiteral("Not connected to Sage"));
    }
    connection_->BeginRun(waiting);
}

void PayrollAccess::endRun() {
    if (connection_) {
        connection_->EndRun();
    }
}

// Never throws, so WholeRun's destructor can call it. dropUnstoredWrites replaces the cursor, so
// writes not yet stored by Update are not stored later.
void PayrollAccess::abortRun() noexcept {
    if (!connection_) {
        return;
    }
    try {
        connection_->AbortRun();
        dropUnstoredWrites();
    } catch (...) {
        // Nothing was made durable; closing the connection drops the rest.
    }
}

// Begins the run on construction. Unless end is called, the destructor aborts the run, for example
// when an exception leaves the scope. end is meant for one call.
WholeRun::WholeRun(PayrollAccess& payroll, const std::function<void()>& waiting)
    : payroll_(&payroll) {
    payroll.beginRun(waiting);
}

WholeRun::~WholeRun() {
    if (payroll_ != nullptr) {
        payroll_->abortRun();
    }
}

void WholeRun::end() {
    // The pointer is cleared before endRun, so if endRun throws, the destructor does not abort the
    // run as well.
    PayrollAccess* payroll = std::exchange(payroll_, nullptr);
    payroll->endRun();
}

bool PayrollAccess::hasEmployees() {
    std::int32_t count = 0;
    check(cursor().get_Count(&count));
    return count > 0;
}

void PayrollAccess::FirstEmployee() {
    check(cursor().MoveFirst());
}

// Compares the index with the count instead of relying on MoveNext to fail. With 3 employees,
// index 2 returns false without moving. With none, the count of 0 gives false at once.
bool PayrollAccess::NextEmployee() {
    std::int32_t index = 0;
    std::int32_t count = 0;
    check(cursor().get_Index(&index));
    check(cursor().get_Count(&count));
    if (index >= count - 1) {
        return false;
    }
    check(cursor().MoveNext());
    return true;
}

// Reads the cursor's current employee. The index is what later calls pass to MoveTo to come back
// to this employee.
void PayrollAccess::GetCurrentEmployee(TSageEmployee& employee) {
    check(cursor().get_Reference(&employee.reference));
    check(cursor().get_Surname(&employee.surname));
    check(cursor().get_Forename(&employee.forename));
    check(cursor().get_WorksNumber(&employee.worksNumber));
    check(cursor().get_Index(&employee.index));
}

// payIndex is a zero-based position, so the refusal names it as payIndex + 1. A missing employee,
// payment or position becomes a line in errors; only the write and the Update go through check.
void PayrollAccess::AddEmployeePayment(const TSageEmployee& employee, std::int32_t payIndex,
                                       bool restoreDefaultRate, QStringList& errors, double hours) {
    if (failed(cursor().MoveTo(employee.index))) {
        errors.append(QStringLiteral("Employee not found - ") + QString::number(employee.index));
        return;
    }
    std::shared_ptr<IEmployeePayment> payment;
    if (failed(cursor().GetPayment(&payment))) {
        errors.append(QStringLiteral("Unable to find pay index : ") + QString::number(payIndex));
        return;
    }
    if (failed(payment->MoveTo(payIndex))) {
        errors.append(rateRefusal(payIndex + 1, currentEmployeeDescription()));
        return;
    }
    writeHours(*payment, restoreDefaultRate, hours);
    check(cursor().Update());
}

void PayrollAccess::AddEmployeePaymentCompany(const TSageEmployee& employee,
                                              std::int32_t paymentReference,
                                              bool restoreDefaultRate, QStringList& errors,
                                              double hours) {
    // Set once the cursor is on the employee. Only then can the refusal text be read from the
    // cursor, and only then are unstored writes dropped.
    bool onEmployee = false;
    try {
        check(cursor().MoveTo(employee.index));
        onEmployee = true;
        std::shared_ptr<IEmployeePayment> payment;
        check(cursor().GetPayment(&payment));
        if (moveToReference(*payment, paymentReference)) {
            writeHours(*payment, restoreDefaultRate, hours);
            check(cursor().Update());
            return;
        }
    } catch (const Error&) {
        // The hours were not posted, and the error list says so below. Writes already made
        // through the payment lines must not reach the employee's next store.
        const QString refusal = rateRefusal(paymentReference, describe(employee, onEmployee));
        if (onEmployee) {
            dropUnstoredWrites();
        }
        errors.append(refusal);
        return;
    }
    errors.append(rateRefusal(paymentReference, describe(employee, true)));
}

// Reads without writing, in the same two ways as posting. Without companyPay, rate number 3 means
// position 2. With companyPay, every position is scanned, and the first line whose reference
// equals the rate number is taken.
std::optional<PaymentSlot> PayrollAccess::findPaymentLine(const TSageEmployee& employee,
                                                          bool companyPay, std::int16_t rateNumber,
                                                          QStringList& errors) {
    const auto slotAt = [this](IEmployeePayment& payment) {
        PaymentSlot slot;
        check(payment.get_Reference(&slot.reference));
        check(payment.get_Hours(kPayPeriod, &slot.hours));
        check(payment.get_Rate(kPayPeriod, &slot.rate));
        check(payment.get_DefaultRate(kPayPeriod, &slot.defaultRate));
        return slot;
    };
    std::shared_ptr<IEmployeePayment> payment;
    if (!companyPay) {
        const std::int32_t payIndex = std::int32_t{rateNumber} - 1;
        if (failed(cursor().MoveTo(employee.index))) {
            errors.append(QStringLiteral("Employee not found - ") +
                          QString::number(employee.index));
            return std::nullopt;
        }
        if (failed(cursor().GetPayment(&payment))) {
            errors.append(QStringLiteral("Unable to find pay index : ") +
                          QString::number(payIndex));
            return std::nullopt;
        }
        if (failed(payment->MoveTo(payIndex))) {
            errors.append(rateRefusal(payIndex + 1, currentEmployeeDescription()));
            return std::nullopt;
        }
        PaymentSlot slot = slotAt(*payment);
        slot.position = payIndex;
        return slot;
    }
    bool onEmployee = false;
    try {
        check(cursor().MoveTo(employee.index));
        onEmployee = true;
        check(cursor().GetPayment(&payment));
        std::int32_t count = 0;
        check(payment->get_Count(&count));
        for (std::int32_t position = 0; position < count; ++position) {
            std::int32_t reference = 0;
            check(payment->MoveTo(position));
            check(payment->get_Reference(&reference));
            if (reference == rateNumber) {
                PaymentSlot slot = slotAt(*payment);
                slot.position = position;
                return slot;
            }
        }
    } catch (const Error&) {
        errors.append(rateRefusal(rateNumber, describe(employee, onEmployee)));
        return std::nullopt;
    }
    errors.append(rateRefusal(rateNumber, describe(employee, true)));
    return std::nullopt;
}

// Unlike findPaymentLine, a failure here passes through check instead of becoming a refusal.
std::vector<PaymentSlot> PayrollAccess::paymentLines(std::int32_t employeeIndex) {
    check(cursor().MoveTo(employeeIndex));
    std::shared_ptr<IEmployeePayment> payment;
    check(cursor().GetPayment(&payment));
    std::int32_t count = 0;
    check(payment->get_Count(&count));
    std::vector<PaymentSlot> lines;
    for (std::int32_t position = 0; position < count; ++position) {
        PaymentSlot slot;
        slot.position = position;
        check(payment->MoveTo(position));
        check(payment->get_Reference(&slot.reference));
        check(payment->get_Hours(kPayPeriod, &slot.hours));
        check(payment->get_Rate(kPayPeriod, &slot.rate));
        check(payment->get_DefaultRate(kPayPeriod, &slot.defaultRate));
        lines.push_back(slot);
    }
    return lines;
}

// The remembered index is tried first, so the usual case costs a single move. Otherwise every
// index is scanned. A move or read that fails counts as no match instead of throwing, and nullopt
// means no employee has that reference.
std::optional<std::int32_t> PayrollAccess::indexOfEmployee(std::int32_t reference,
                                                           std::int32_t index) {
    const auto referenceAt = [this](std::int32_t at) {
        std::int32_t found = 0;
        return !failed(cursor().MoveTo(at)) && !failed(cursor().get_Reference(&found))
                   ? std::optional<std::int32_t>(found)
                   : std::nullopt;
    };
    if (referenceAt(index) == reference) {
        return index;
    }
    std::int32_t count = 0;
    check(cursor().get_Count(&count));
    for (std::int32_t at = 0; at < count; ++at) {
        if (referenceAt(at) == reference) {
            return at;
        }
    }
    return std::nullopt;
}

// Sets the hours and rate at a known position directly and stores them at once through Update.
void PayrollAccess::writeLine(std::int32_t employeeIndex, std::int32_t position, double hours,
                              double rate) {
    check(cursor().MoveTo(employeeIndex));
    std::shared_ptr<IEmployeePayment> payment;
    check(cursor().GetPayment(&payment));
    check(payment->MoveTo(position));
    check(payment->put_Hours(kPayPeriod, hours));
    check(payment->put_Rate(kPayPeriod, rate));
    check(cursor().Update());
}

void PayrollAccess::dropUnstoredWrites() {
    // An employee cursor released without Update stores nothing; a fresh one starts clean.
    employee_ = connection_->GetEmployee();
}

// Walks from the first line and never steps past the last one. A match leaves the payment object
// on that line for writeHours. With no match it returns false.
bool PayrollAccess::moveToReference(IEmployeePayment& payment, std::int32_t reference) {
    check(payment.MoveFirst());
    std::int32_t count = 0;
    check(payment.get_Count(&count));
    for (std::int32_t line = 0; line < count; ++line) {
        std::int32_t lineReference = 0;
        check(payment.get_Reference(&lineReference));
        if (lineReference == reference) {
            return true;
        }
        if (line + 1 < count) {
            check(payment.MoveNext());
        }
    }
    return false;
}

// The rate becomes the line's default only when asked; otherwise it is left as it is. Nothing is
// stored until the cursor's Update.
void PayrollAccess::writeHours(IEmployeePayment& payment, bool restoreDefaultRate, double hours) {
    check(payment.put_Hours(kPayPeriod, hours));
    if (restoreDefaultRate) {
        double rate = 0;
        check(payment.get_DefaultRate(kPayPeriod, &rate));
        check(payment.put_Rate(kPayPeriod, rate));
    }
}

QString PayrollAccess::currentEmployeeDescription() const {
    QString worksNumber;
    QString initials;
    QString surname;
    check(cursor().get_WorksNumber(&worksNumber));
    check(cursor().get_Initials(&initials));
    check(cursor().get_Surname(&surname));
    return worksNumber + QStringLiteral(" - ") + initials + QLatin1Char(' ') + surname;
}

// The fallback leaves the initials empty, so works number 123 and surname Smith give "123 -
// Smith".
QString PayrollAccess::describe(const TSageEmployee& employee, bool onEmployee) const {
    if (onEmployee) {
        try {
            return currentEmployeeDescription();
        } catch (const Error&) {
            // The cursor cannot say: name the employee as the list knows it.
        }
    }
    return employee.worksNumber + QStringLiteral(" - ") + QLatin1Char(' ') + employee.surname;
}

QString PayrollAccess::rateRefusal(std::int32_t rate, const QString& employee) {
    return QStringLiteral("Rate ") + QString::number(rate) +
           QStringLiteral(" does not exists for Employee ") + employee;
}

// Any read or write before ConnectToDB or after DisconnectDB throws Error here rather than
// reaching a null object.
payroll::IEmployee& PayrollAccess::cursor() const {
    if (!employee_ || !connection_) {
        throw Error(QStringLiteral("Not connected to Sage"));
    }
    return *employee_;
}

// A status that has not failed is ignored.
void PayrollAccess::check(Status status) const {
    if (failed(status)) {
        // Only objects of a held connection return statuses here.
        connection_->check(status);
    }
}

}  // namespace quelm::link
