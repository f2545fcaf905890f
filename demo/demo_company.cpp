/*
 * Builds the company from the demonstration staff in their listed order. It has one user, and
 * every employee gets an identical, freshly built set of three payment lines.
 */
#include "demo/demo_company.h"

#include "demo/demo_staff.h"

namespace quelm::demo {

namespace {

std::vector<payroll::PaymentLineData> threePaymentLines() {
    // Each call returns a new vector, so no employee's lines are shared with another's.
    return {{1, 12.50, 13.00, 0}, {2, 18.75, 19.50, 0}, {3, 25.00, 26.00, 0}};
}

}  // namespace

payroll::CompanyData demonstrationCompany(const QString& password) {
    payroll::CompanyData company;
    company.users = {{QStringLiteral("MANAGER"), password}};
    for (const DemoEmployee& employee : demoStaff()) {
        company.employees.push_back({employee.payrollReference, employee.worksNumber,
                                     employee.forename, employee.surname, employee.initials,
                                     threePaymentLines()});
    }
    return company;
}

}  // namespace quelm::demo
