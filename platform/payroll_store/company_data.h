#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace quelm::payroll {

// A whole payroll company as the company form describes it: employees in cursor order, payment
// lines in position order, hours and rate those of pay period 0.
struct PaymentLineData {
    std::int32_t reference = 0;
    double defaultRate = 0;
    double rate = 0;
    double hours = 0;
    bool operator==(const PaymentLineData&) const = default;
};

struct EmployeeData {
    std::int32_t reference = 0;
    QString worksNumber;
    QString forename;
    QString surname;
    QString initials;
    std::vector<PaymentLineData> payments;
    bool operator==(const EmployeeData&) const = default;
};

struct UserData {
    QString name;
    // Given when a company is made; never read back from one.
    QString password;
    bool operator==(const UserData&) const = default;
};

struct CompanyData {
    std::vector<UserData> users;
    std::vector<EmployeeData> employees;
    bool operator==(const CompanyData&) const = default;
};

}  // namespace quelm::payroll
