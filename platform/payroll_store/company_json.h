#pragma once

#include "platform/payroll_store/company_data.h"

#include <QByteArray>

namespace quelm::payroll {

// A company form longer than this is refused unread.
inline constexpr qint64 kMostCompanyJsonBytes = 64 * 1024 * 1024;

// The company form in JSON (docs/payroll-company.md):
// {"users":[{"name":..,"password":..}],"employees":[{"reference":..,"works_number":..,
//  "forename":..,"surname":..,"initials":..,"payments":[{"reference":..,"default_rate":..,
//  "rate":..,"hours":..}]}]}
// Reading checks every field and throws quelm::Error naming the place of the first fault
// ("employees[2].works_number: missing"); employee references and user names must be unique.
CompanyData parseCompanyJson(const QByteArray& json);

// Writes users by name only, never a password.
QByteArray companyJson(const CompanyData& company);

}  // namespace quelm::payroll
