#pragma once

#include "platform/payroll_store/company_data.h"

#include <QString>

namespace quelm::demo {

// The demonstration's payroll company: the user MANAGER with the password, and every employee of
// the demonstration staff with payment lines 1 basic, 2 time and a half and 3 double time, whose
// rates are off their defaults so that restoring them shows.
payroll::CompanyData demonstrationCompany(const QString& password);

}  // namespace quelm::demo
