/*
 * Exposes the payroll data objects to COM callers as the PayrollSDO operations, each returning an
 * SdoResult. Every call on a payroll object goes through check(), which turns a failed status into
 * a thrown Failure; guarded() returns that Failure as the result. The connection and last-error
 * objects are made on first use from the factories. ConnectToDB fills the company and employee
 * objects, and every employee operation needs the cursor it leaves. A payment has its hours
 * checked and is written to a line chosen by position or by reference.
 */
#include "legacy_com/payroll_sdo.h"

#include "platform/payroll_objects/status_codes.h"
#include "platform/ui/message_seam.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace quelm::legacy {

using payroll::IConnection;
using payroll::IEmployee;
using payroll::IEmployeePayment;
using payroll::ILastError;

// Ends an operation early with its result; guarded() hands it to the caller.
class PayrollSDO::Failure {
public:
    explicit Failure(SdoResult result) : result_(std::move(result)) {}
    const SdoResult& result() const { return result_; }

private:
    SdoResult result_;
};

namespace {

// The pay period that payment lines are written for.
constexpr std::int32_t kPayPeriod = 0;

// The most hours one payment line takes for a pay period: no pay period is longer than a leap
// year, of 8784 hours.
constexpr double kMostPayHours = 366.0 * 24.0;

// A result carrying the status and its system text, with no source.
SdoResult systemFailure(Status status) {
    return {status, {}, payroll::systemText(status)};
}

// Hours that no payment line holds (not a number, infinite, negative, or more than a pay period
// has), refused with a text of their own before anything of the payroll is touched: the store
// refuses only what is not finite, and that as a failed write, which would read as a missing rate.
std::optional<SdoResult> refusedHours(double hours) {
    // 8784 hours passes and 8784.5 does not; NaN and the infinities fail isfinite before either
    // comparison.
    if (std::isfinite(hours) && hours >= 0 && hours <= kMostPayHours) {
        return std::nullopt;
    }
    return SdoResult{payroll::kInvalidArgument, QString::fromLatin1(kPaymentFailedSource),
                     QStringLiteral("Hours %1 cannot be posted: a payment line takes from 0 to %2 "
                                    "hours")
                         .arg(QString::number(hours), QString::number(kMostPayHours))};
}

}  // namespace

PayrollSDO::PayrollSDO(DataObjectClasses classes, MessageSeam& messages)
    : classes_(std::move(classes)), messages_(messages) {}

// Only Failure is caught here: any other exception leaves the operation and reaches the caller.
template <typename Body>
SdoResult PayrollSDO::guarded(Body&& body) {
    try {
        std::forward<Body>(body)();
        return SdoResult::ok();
    } catch (const Failure& failure) {
        return failure.result();
    }
}

SdoResult PayrollSDO::ConnectToDB(const QString& path, const QString& username,
                                  const QString& password) {
    return guarded([&] {
        // A failure in any of the three steps skips those after it and is shown to the user. The
        // call then still succeeds, unless describing the failure fails.
        try {
            check(connection().ConnectToDatabase(path, username, password));
            check(connection().GetCompany(&company_));
            check(connection().GetEmployee(&employee_));
        } catch (const Failure&) {
            // Only a failure to describe the failure reaches the caller.
            std::int32_t value = 0;
            check(lastError().get_Code(&value));
            QString text;
            check(lastError().get_Text(&text));
            messages_.plain(QStringLiteral("Payroll SDO generated the following error: ") +
                            QString::number(value) + QLatin1Char(' ') + text);
        }
    });
}

SdoResult PayrollSDO::DisconnectDB() {
    // The company and employee objects are dropped first. When Disconnect fails, the connection
    // and last-error objects are kept for later calls. With no connection yet, connection() makes
    // one just to disconnect it.
    return guarded([&] {
        company_.reset();
        employee_.reset();
        check(connection().Disconnect());
        connection_.reset();
        lastError_.reset();
    });
}

// Hands back whatever ConnectToDB left, which is empty before it or after DisconnectDB; it never
// fails.
SdoResult PayrollSDO::Company(std::shared_ptr<payroll::ICompany>& company) const {
    company = company_;
    return SdoResult::ok();
}

SdoResult PayrollSDO::Employee(std::shared_ptr<IEmployee>& employee) const {
    employee = employee_;
    return SdoResult::ok();
}

// Making the connection object on demand is the only step that can fail here.
SdoResult PayrollSDO::Connection(std::shared_ptr<IConnection>& result) {
    return guarded([&] {
        connection();
        result = connection_;
    });
}

// The index is read after the employee's fields. An index past 16 bits therefore fails with those
// out-parameters already written.
SdoResult PayrollSDO::GetCurrentEmployee(std::int16_t& ref, QString& surname, QString& forname,
                                         QString& employeeNo, std::int16_t& employeeIndex) {
    return guarded([&] {
        readEmployee(ref, surname, forname, employeeNo);
        std::int32_t index = 0;
        check(cursor().get_Index(&index));
        employeeIndex = narrowed(index);
    });
}

SdoResult PayrollSDO::GetEmployee(std::int16_t& ref, QString& surname, QString& forname,
                                  QString& employeeNo, std::int16_t employeeIndex) {
    return guarded([&] {
        // The cursor stays on the new position even when reading the fields then fails.
        check(cursor().MoveTo(employeeIndex));
        readEmployee(ref, surname, forname, employeeNo);
    });
}

SdoResult PayrollSDO::FirstEmployee() {
    return guarded([&] { check(cursor().MoveFirst()); });
}

// Always succeeds: moved is true only when the cursor was before the last employee and MoveNext
// worked. Index 4 of count 5 stays put. Any failure, a missing cursor included, reads as not
// moved.
SdoResult PayrollSDO::NextEmployee(bool& moved) {
    moved = false;
    try {
        IEmployee& employee = cursor();
        std::int32_t index = 0;
        check(employee.get_Index(&index));
        std::int32_t count = 0;
        check(employee.get_Count(&count));
        if (index < count - 1) {
            check(employee.MoveNext());
            moved = true;
        }
    } catch (const Failure&) {
        moved = false;
    }
    return SdoResult::ok();
}

SdoResult PayrollSDO::AddEmployeePayment(std::int16_t employeeIndex, double payHours,
                                         std::int16_t payIndex, bool defaultRate) {
    const auto atPosition = [&](IEmployeePayment& lines) { check(lines.MoveTo(payIndex)); };
    // The rate's number counts from 1, in the parameter's own 16 bits.
    const auto rateNumber = [&] { return QString::number(narrowed(payIndex + 1)); };
    return addPayment(employeeIndex, payHours, defaultRate, atPosition, rateNumber);
}

SdoResult PayrollSDO::AddEmployeePaymentCompany(std::int16_t employeeIndex, double payHours,
                                                std::int32_t payReference, bool defaultRate) {
    // Walks the lines from the first, comparing references: with references 10, 20, 30 and
    // payReference 20 it stops on the second line. No match gives an invalid-index failure, and a
    // count past 16 bits gives an overflow.
    const auto withReference = [&](IEmployeePayment& lines) {
        check(lines.MoveFirst());
        std::int32_t count = 0;
        check(lines.get_Count(&count));
        const std::int16_t lineCount = narrowed(count);
        for (int position = 0; position < lineCount; ++position) {
            std::int32_t reference = 0;
            check(lines.get_Reference(&reference));
            if (reference == payReference) {
                return;
            }
            check(lines.MoveNext());
        }
        throw Failure(systemFailure(payroll::kInvalidIndex));
    };
    const auto rateNumber = [&] { return QString::number(payReference); };
    return addPayment(employeeIndex, payHours, defaultRate, withReference, rateNumber);
}

// Hours are refused before anything is touched, and that refusal bypasses the inner handler. A
// failure while choosing the line is only shown to the user, and the call succeeds. Any other
// failed step returns kPaymentFailed with the rate-missing text. With no cursor, building that
// text fails too, so the invalid-pointer result is returned.
template <typename Select>
SdoResult PayrollSDO::addPayment(std::int16_t employeeIndex, double payHours, bool defaultRate,
                                 Select&& selectLine, const std::function<QString()>& rateNumber) {
    return guarded([&] {
        if (const std::optional<SdoResult> refused = refusedHours(payHours)) {
            throw Failure(*refused);
        }
        bool selectingLine = false;
        try {
            IEmployee& employee = cursor();
            check(employee.MoveTo(employeeIndex));
            std::shared_ptr<IEmployeePayment> lines;
            check(employee.GetPayment(&lines));
            selectingLine = true;
            selectLine(*lines);
            selectingLine = false;
            // Hours go to pay period 0. With defaultRate set, the line's default rate for that
            // period is copied into its rate before Update is called on the employee.
            check(lines->put_Hours(kPayPeriod, payHours));
            if (defaultRate) {
                double rate = 0;
                check(lines->get_DefaultRate(kPayPeriod, &rate));
                check(lines->put_Rate(kPayPeriod, rate));
            }
            check(employee.Update());
        } catch (const Failure&) {
            // A failure to build the text is the one the caller gets. What was written through
            // the line before the failure stays written.
            const QString text = rateMissingText(rateNumber());
            if (selectingLine) {
                messages_.plain(text);
                return;
            }
            throw Failure({kPaymentFailed, QString::fromLatin1(kPaymentFailedSource), text});
        }
    });
}

// Fills the out-parameters in order, so a failure partway leaves the earlier ones set. A reference
// past 16 bits fails as an overflow.
void PayrollSDO::readEmployee(std::int16_t& ref, QString& surname, QString& forname,
                              QString& employeeNo) {
    IEmployee& employee = cursor();
    std::int32_t reference = 0;
    check(employee.get_Reference(&reference));
    ref = narrowed(reference);
    check(employee.get_Surname(&surname));
    check(employee.get_Forename(&forname));
    check(employee.get_WorksNumber(&employeeNo));
}

// Names the employee the cursor is on, which is the requested one only when the MoveTo in
// addPayment succeeded.
QString PayrollSDO::rateMissingText(const QString& rateNumber) const {
    IEmployee& employee = cursor();
    QString worksNumber;
    check(employee.get_WorksNumber(&worksNumber));
    QString initials;
    check(employee.get_Initials(&initials));
    QString surname;
    check(employee.get_Surname(&surname));
    return QStringLiteral("Rate ") + rateNumber + QStringLiteral(" does not exists for Employee ") +
           worksNumber + QStringLiteral(" - ") + initials + QLatin1Char(' ') + surname;
}

// When neither the component's text nor a system text is found, a status of 31 reads "Error
// 0x0000001f".
void PayrollSDO::check(Status status) const {
    if (!payroll::failed(status)) {
        return;
    }
    // The component's own words first, as its error information gives them.
    QString description = classes_.latestFailureText ? classes_.latestFailureText() : QString();
    if (description.isEmpty()) {
        description = payroll::systemText(status);
    }
    if (description.isEmpty()) {
        description = QStringLiteral("Error 0x%1").arg(status, 8, 16, QLatin1Char('0'));
    }
    throw Failure({status, {}, description});
}

// Made once from the factory and kept until DisconnectDB succeeds. A missing factory or an empty
// result caches nothing, so the next call tries again.
IConnection& PayrollSDO::connection() {
    if (!connection_) {
        connection_ = classes_.connection ? classes_.connection() : nullptr;
        if (!connection_) {
            throw Failure(systemFailure(payroll::kClassNotRegistered));
        }
    }
    return *connection_;
}

ILastError& PayrollSDO::lastError() {
    if (!lastError_) {
        lastError_ = classes_.lastError ? classes_.lastError() : nullptr;
        if (!lastError_) {
            throw Failure(systemFailure(payroll::kClassNotRegistered));
        }
    }
    return *lastError_;
}

// An operation on the employee cursor before ConnectToDB filled it fails as a call through an
// empty reference would.
IEmployee& PayrollSDO::cursor() const {
    if (!employee_) {
        throw Failure(systemFailure(payroll::kInvalidPointer));
    }
    return *employee_;
}

// 40000 fails with an overflow result thrown as a Failure; -32768 and 32767 pass.
std::int16_t PayrollSDO::narrowed(std::int32_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw Failure({kOverflow, {}, QString::fromLatin1(kOverflowText)});
    }
    return static_cast<std::int16_t>(value);
}

}  // namespace quelm::legacy
