#pragma once

#include "platform/payroll_objects/payroll_objects.h"
#include "platform/payroll_store/store_session.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quelm::payroll {

class ConnectionCore;

// The one cursor over all employees, as they stood when it was obtained. Values written through
// the current employee's payment lines wait here until Update; the first of them locks the
// employee against other programs, and Update (whether it succeeds or not) or leaving the
// employee ends the edit: the lock is released and what was not stored is dropped.
class EmployeeCursor final : public IEmployee, public std::enable_shared_from_this<EmployeeCursor> {
public:
    EmployeeCursor(std::shared_ptr<ConnectionCore> core, std::shared_ptr<StoreSession> session,
                   std::vector<EmployeeRecord> employees);
    ~EmployeeCursor() override;

    Status MoveFirst() override;
    Status MoveNext() override;
    Status MoveTo(std::int32_t index) override;
    Status get_Index(std::int32_t* index) override;
    Status get_Count(std::int32_t* count) override;
    Status get_Reference(std::int32_t* reference) override;
    Status get_Forename(QString* forename) override;
    Status get_Surname(QString* surname) override;
    Status get_Initials(QString* initials) override;
    Status get_WorksNumber(QString* worksNumber) override;
    Status GetPayment(std::shared_ptr<IEmployeePayment>* payment) override;
    Status Update() override;

    // For the payment lines of one stay on an employee (a visit).
    ConnectionCore& core() const { return *core_; }
    // Throws unless the company is open and the cursor is still on visit `visit`.
    void requireVisit(std::uint64_t visit) const;
    // Keeps `value` pending for the current employee, locking it first.
    void keepPending(const PendingValue& value);
    // What the current employee's line holds for the period, its pending writes over the stored.
    StoredValue heldValue(std::int32_t line, std::int32_t period, double defaultRate) const;

private:
    void requireOpen() const;
    const EmployeeRecord& current() const;
    void moveTo(std::int32_t index);
    void endEdit();
    Status readText(const char* operation, QString* out, QString EmployeeRecord::*field);

    std::shared_ptr<ConnectionCore> core_;
    std::shared_ptr<StoreSession> session_;
    std::vector<EmployeeRecord> employees_;
    // Each employee's payment lines, read at its first GetPayment: nothing changes them while the
    // company is open, and a run asks for them once per line it posts.
    std::vector<std::shared_ptr<const std::vector<PaymentLineRecord>>> paymentLines_;
    std::int32_t index_;
    std::uint64_t visit_ = 0;
    std::vector<PendingValue> pending_;
    bool locked_ = false;
};

}  // namespace quelm::payroll
