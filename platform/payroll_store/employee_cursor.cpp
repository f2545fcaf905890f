/*
 * Implements the employee cursor, with each public call going through the connection core so that
 * a throw becomes a status and the last error. The cursor keeps the employees fixed at
 * construction and an index that is -1 when there are none. It also keeps a visit counter raised
 * whenever the index changes, the pending values, and whether the current employee is locked.
 * EmployeePayment feeds writes in through keepPending, which takes the lock on the first one, and
 * reads merge pending over stored values in heldValue. Update stores the pending values, then
 * endEdit drops them and releases the lock; endEdit also runs on leaving an employee and in the
 * destructor.
 */
#include "platform/payroll_store/employee_cursor.h"

#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/connection_core.h"
#include "platform/payroll_store/employee_payment.h"
#include "platform/payroll_store/lock_file.h"

#include <QScopeGuard>

namespace quelm::payroll {

namespace {

// Named once because Update raises this fault at two places, depending on whether anything is
// pending.
constexpr char kUpdate[] = "IEmployee.Update";

}  // namespace

EmployeeCursor::EmployeeCursor(std::shared_ptr<ConnectionCore> core,
                               std::shared_ptr<StoreSession> session,
                               std::vector<EmployeeRecord> employees)
    : core_(std::move(core)),
      session_(std::move(session)),
      employees_(std::move(employees)),
      paymentLines_(employees_.size()),
      index_(employees_.empty() ? -1 : 0) {}

// Releases a lock still held and drops unstored writes, so a cursor dropped mid-edit does not keep
// other programs off the employee.
EmployeeCursor::~EmployeeCursor() {
    endEdit();
}

void EmployeeCursor::requireOpen() const {
    if (!session_->isOpen()) {
        throw StoreFailure(kCatastrophicFailure,
                           QStringLiteral("The connection to the payroll company has ended"));
    }
}

const EmployeeRecord& EmployeeCursor::current() const {
    requireOpen();
    if (index_ < 0) {
        throw StoreFailure(kInvalidIndex, QStringLiteral("The company has no employees"));
    }
    return employees_[static_cast<std::size_t>(index_)];
}

void EmployeeCursor::requireVisit(std::uint64_t visit) const {
    requireOpen();
    // Each EmployeePayment remembers the visit it was made on, and moveTo raises visit_ on every
    // real move. For example, a payment got at visit 3 fails here once MoveNext has made it 4,
    // even if the cursor later returns to the same employee.
    if (visit != visit_) {
        throw StoreFailure(kUnspecifiedError,
                           QStringLiteral("These payment lines belong to an employee that the "
                                          "cursor has since left"));
    }
}

void EmployeeCursor::moveTo(std::int32_t index) {
    requireOpen();
    const auto count = static_cast<std::int32_t>(employees_.size());
    if (index < 0 || index >= count) {
        throw StoreFailure(kInvalidIndex,
                           QStringLiteral("No employee at index %1 of %2").arg(index).arg(count));
    }
    // Moving to the index already current keeps the pending writes, the lock and the visit, so
    // existing payment objects stay usable.
    if (index != index_) {
        // Must run before index_ changes, because endEdit unlocks the employee by its index.
        endEdit();
        ++visit_;
        index_ = index;
    }
}

void EmployeeCursor::endEdit() {
    pending_.clear();
    // The lock is released only through an open session; locked_ is cleared either way, so a later
    // edit locks afresh.
    if (locked_ && session_->isOpen()) {
        session_->locks().unlockEmployee(index_);
    }
    locked_ = false;
}

void EmployeeCursor::keepPending(const PendingValue& value) {
    const EmployeeRecord& employee = current();
    if (!locked_) {
        // lockEmployee waits up to LockFile::kWait, and false means another connection still holds
        // that employee's byte.
        if (!session_->locks().lockEmployee(index_)) {
            throw StoreFailure(kLockViolation,
                               QStringLiteral("Employee %1 (works number %2) is being changed by "
                                              "another user")
                                   .arg(employee.reference)
                                   .arg(employee.worksNumber));
        }
        locked_ = true;
    }
    for (PendingValue& pending : pending_) {
        if (pending.line == value.line && pending.period == value.period) {
            pending.hours = value.hours ? value.hours : pending.hours;
            pending.rate = value.rate ? value.rate : pending.rate;
            return;
        }
    }
    pending_.push_back(value);
}

StoredValue EmployeeCursor::heldValue(std::int32_t line, std::int32_t period,
                                      double defaultRate) const {
    const EmployeeRecord& employee = current();
    // With nothing stored, the line reads as 0 hours at its default rate. Because keepPending
    // merges duplicates, at most one pending entry matches below.
    StoredValue held = session_->storedValue(employee.reference, line, period)
                           .value_or(StoredValue{0, defaultRate});
    for (const PendingValue& pending : pending_) {
        if (pending.line == line && pending.period == period) {
            held.hours = pending.hours.value_or(held.hours);
            held.rate = pending.rate.value_or(held.rate);
        }
    }
    return held;
}

Status EmployeeCursor::MoveFirst() {
    return core_->run("IEmployee.MoveFirst", [&] {
        requireOpen();
        // Checked here so an empty company gets this message rather than moveTo's "index 0 of 0".
        if (employees_.empty()) {
            throw StoreFailure(kInvalidIndex, QStringLiteral("The company has no employees"));
        }
        moveTo(0);
    });
}

Status EmployeeCursor::MoveNext() {
    return core_->run("IEmployee.MoveNext", [&] {
        requireOpen();
        // With 3 employees at index 2, 3 >= 3 fails. On an empty company index_ is -1, and 0 >= 0
        // fails too.
        if (index_ + 1 >= static_cast<std::int32_t>(employees_.size())) {
            throw StoreFailure(kInvalidIndex,
                               QStringLiteral("There is no employee after the last"));
        }
        moveTo(index_ + 1);
    });
}

Status EmployeeCursor::MoveTo(std::int32_t index) {
    return core_->run("IEmployee.MoveTo", [&] { moveTo(index); });
}

Status EmployeeCursor::get_Index(std::int32_t* index) {
    return core_->run("IEmployee.get_Index", [&] {
        requireOpen();
        // On an empty company this reports -1 rather than failing.
        outValue(index) = index_;
    });
}

Status EmployeeCursor::get_Count(std::int32_t* count) {
    return core_->run("IEmployee.get_Count", [&] {
        requireOpen();
        outValue(count) = static_cast<std::int32_t>(employees_.size());
    });
}

Status EmployeeCursor::get_Reference(std::int32_t* reference) {
    return core_->run("IEmployee.get_Reference",
                      [&] { outValue(reference) = current().reference; });
}

// A pointer to member lets the four text getters share one body and one error path.
Status EmployeeCursor::readText(const char* operation, QString* out,
                                QString EmployeeRecord::*field) {
    return core_->run(operation, [&] { outValue(out) = current().*field; });
}

Status EmployeeCursor::get_Forename(QString* forename) {
    return readText("IEmployee.get_Forename", forename, &EmployeeRecord::forename);
}

Status EmployeeCursor::get_Surname(QString* surname) {
    return readText("IEmployee.get_Surname", surname, &EmployeeRecord::surname);
}

Status EmployeeCursor::get_Initials(QString* initials) {
    return readText("IEmployee.get_Initials", initials, &EmployeeRecord::initials);
}

Status EmployeeCursor::get_WorksNumber(QString* worksNumber) {
    return readText("IEmployee.get_WorksNumber", worksNumber, &EmployeeRecord::worksNumber);
}

Status EmployeeCursor::GetPayment(std::shared_ptr<IEmployeePayment>* payment) {
    return core_->run("IEmployee.GetPayment", [&] {
        std::shared_ptr<IEmployeePayment>& out = outValue(payment);
        const EmployeeRecord& employee = current();
        // One slot per employee. The lines are read from the session once and shared by every
        // EmployeePayment for that employee, across later visits too.
        auto& lines = paymentLines_[static_cast<std::size_t>(index_)];
        if (!lines) {
            lines = std::make_shared<const std::vector<PaymentLineRecord>>(
                session_->paymentLines(employee.reference));
        }
        // The payment holds the cursor through shared_from_this, so the cursor must itself be
        // owned by a shared_ptr. It lives as long as any of its payments.
        out = std::make_shared<EmployeePayment>(shared_from_this(), visit_, employee.reference,
                                                lines);
    });
}

Status EmployeeCursor::Update() {
    // The fault of the test hook strikes inside the transaction, before the commit.
    return core_->run(nullptr, [&] {
        const EmployeeRecord& employee = current();
        // The guard ends the edit whether the body returns normally, returns early or throws, so a
        // failed Update also releases the lock and discards the pending values.
        const auto ended = qScopeGuard([&] { endEdit(); });
        // With nothing pending there is no store call, but a fault scheduled for Update still
        // strikes.
        if (pending_.empty()) {
            core_->raiseInjectedFault(kUpdate);
            return;
        }
        try {
            session_->storeValues(employee.reference, pending_,
                                  [&] { core_->raiseInjectedFault(kUpdate); });
        } catch (const InjectedFault&) {
            // Injected faults pass through unchanged so their scheduled status and text reach the
            // caller. Other store failures keep their status and gain the employee reference.
            throw;
        } catch (const StoreFailure& failure) {
            throw StoreFailure(failure.status(), QStringLiteral("Employee %1 was not stored: %2")
                                                     .arg(employee.reference)
                                                     .arg(failure.text()));
        }
    });
}

}  // namespace quelm::payroll
