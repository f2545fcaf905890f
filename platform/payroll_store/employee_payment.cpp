/*
 * Implements one employee's payment lines over a read-only vector that is shared with the cursor.
 * Every call runs through the cursor's connection core and first checks, through requireVisit,
 * that the cursor is still on the visit this object was made for. The position indexes the lines
 * and is -1 when there are none. Writes check the period and amount and hand a PendingValue to the
 * cursor. Hours and rate are read back from the cursor with pending values over stored ones, while
 * the default rate comes straight from the line.
 */
#include "platform/payroll_store/employee_payment.h"

#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/connection_core.h"
#include "platform/payroll_store/employee_cursor.h"

#include <cmath>

namespace quelm::payroll {

namespace {

void checkPayPeriod(std::int32_t payPeriod) {
    // Only negative periods are refused; no upper bound is checked here.
    if (payPeriod < 0) {
        throw StoreFailure(kInvalidArgument,
                           QStringLiteral("There is no pay period %1").arg(payPeriod));
    }
}

void checkAmount(double value, const char* what) {
    // NaN and infinities are refused; zero and negative amounts pass.
    if (!std::isfinite(value)) {
        throw StoreFailure(kInvalidArgument,
                           QStringLiteral("%1 must be a number").arg(QLatin1String(what)));
    }
}

}  // namespace

EmployeePayment::EmployeePayment(std::shared_ptr<EmployeeCursor> cursor, std::uint64_t visit,
                                 std::int32_t employeeReference,
                                 std::shared_ptr<const std::vector<PaymentLineRecord>> lines)
    : cursor_(std::move(cursor)),
      visit_(visit),
      employeeReference_(employeeReference),
      lines_(std::move(lines)),
      position_(lines_->empty() ? -1 : 0) {}

void EmployeePayment::requireUsable() const {
    cursor_->requireVisit(visit_);
}

void EmployeePayment::moveTo(std::int32_t position) {
    requireUsable();
    // A failed move leaves position_ unchanged, so MoveNext past the last line keeps the last line
    // current.
    if (position < 0 || position >= static_cast<std::int32_t>(lines_->size())) {
        throw StoreFailure(kInvalidIndex,
                           QStringLiteral("Employee %1 has no payment line at position %2")
                               .arg(employeeReference_)
                               .arg(position));
    }
    position_ = position;
}

const PaymentLineRecord& EmployeePayment::currentLine() const {
    requireUsable();
    if (position_ < 0) {
        throw StoreFailure(
            kInvalidIndex,
            QStringLiteral("Employee %1 has no payment lines").arg(employeeReference_));
    }
    return (*lines_)[static_cast<std::size_t>(position_)];
}

Status EmployeePayment::MoveFirst() {
    return cursor_->core().run("IEmployeePayment.MoveFirst", [&] { moveTo(0); });
}

Status EmployeePayment::MoveNext() {
    return cursor_->core().run("IEmployeePayment.MoveNext", [&] { moveTo(position_ + 1); });
}

Status EmployeePayment::MoveTo(std::int32_t position) {
    return cursor_->core().run("IEmployeePayment.MoveTo", [&] { moveTo(position); });
}

Status EmployeePayment::get_Count(std::int32_t* count) {
    return cursor_->core().run("IEmployeePayment.get_Count", [&] {
        requireUsable();
        outValue(count) = static_cast<std::int32_t>(lines_->size());
    });
}

Status EmployeePayment::get_Reference(std::int32_t* reference) {
    return cursor_->core().run("IEmployeePayment.get_Reference",
                               [&] { outValue(reference) = currentLine().reference; });
}

Status EmployeePayment::put_Hours(std::int32_t payPeriod, double hours) {
    return cursor_->core().run("IEmployeePayment.put_Hours", [&] {
        checkPayPeriod(payPeriod);
        checkAmount(hours, "Hours");
        // Called only for its checks: the visit is still current and a line exists. A stale or
        // empty payment therefore fails before keepPending takes the employee's lock.
        currentLine();
        // The rate is left empty so that keepPending keeps any rate already pending for this line
        // and period.
        cursor_->keepPending({position_, payPeriod, hours, std::nullopt});
    });
}

Status EmployeePayment::put_Rate(std::int32_t payPeriod, double rate) {
    return cursor_->core().run("IEmployeePayment.put_Rate", [&] {
        checkPayPeriod(payPeriod);
        checkAmount(rate, "Rate");
        currentLine();
        cursor_->keepPending({position_, payPeriod, std::nullopt, rate});
    });
}

Status EmployeePayment::get_DefaultRate(std::int32_t payPeriod, double* rate) {
    return cursor_->core().run("IEmployeePayment.get_DefaultRate", [&] {
        checkPayPeriod(payPeriod);
        // The period is only checked; every period reads the line's one default rate.
        outValue(rate) = currentLine().defaultRate;
    });
}

Status EmployeePayment::get_Hours(std::int32_t payPeriod, double* hours) {
    return cursor_->core().run("IEmployeePayment.get_Hours", [&] {
        checkPayPeriod(payPeriod);
        // currentLine both checks the visit and supplies the default rate used when nothing is
        // stored for the period.
        outValue(hours) = cursor_->heldValue(position_, payPeriod, currentLine().defaultRate).hours;
    });
}

Status EmployeePayment::get_Rate(std::int32_t payPeriod, double* rate) {
    return cursor_->core().run("IEmployeePayment.get_Rate", [&] {
        checkPayPeriod(payPeriod);
        outValue(rate) = cursor_->heldValue(position_, payPeriod, currentLine().defaultRate).rate;
    });
}

}  // namespace quelm::payroll
