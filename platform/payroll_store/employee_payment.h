#pragma once

#include "platform/payroll_objects/payroll_objects.h"
#include "platform/payroll_store/store_session.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quelm::payroll {

class EmployeeCursor;

// One employee's payment lines, obtained during one stay of the cursor on that employee and
// usable only until the cursor leaves it. Writes go to the cursor's pending values.
class EmployeePayment final : public IEmployeePayment {
public:
    EmployeePayment(std::shared_ptr<EmployeeCursor> cursor, std::uint64_t visit,
                    std::int32_t employeeReference,
                    std::shared_ptr<const std::vector<PaymentLineRecord>> lines);

    Status MoveFirst() override;
    Status MoveNext() override;
    Status MoveTo(std::int32_t position) override;
    Status get_Count(std::int32_t* count) override;
    Status get_Reference(std::int32_t* reference) override;
    Status put_Hours(std::int32_t payPeriod, double hours) override;
    Status put_Rate(std::int32_t payPeriod, double rate) override;
    Status get_DefaultRate(std::int32_t payPeriod, double* rate) override;
    Status get_Hours(std::int32_t payPeriod, double* hours) override;
    Status get_Rate(std::int32_t payPeriod, double* rate) override;

private:
    void requireUsable() const;
    void moveTo(std::int32_t position);
    const PaymentLineRecord& currentLine() const;

    std::shared_ptr<EmployeeCursor> cursor_;
    std::uint64_t visit_;
    std::int32_t employeeReference_;
    std::shared_ptr<const std::vector<PaymentLineRecord>> lines_;
    std::int32_t position_;
};

}  // namespace quelm::payroll
