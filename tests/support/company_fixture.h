#pragma once

#include "platform/payroll_store/company_data.h"
#include "platform/registry/registry.h"

#include <QString>

namespace quelm::testing {

// A payroll company made from tests/fixtures/NAME.json and the link's settings naming it, as a
// clerk's finished setup leaves them: the company's first user and password, the company the
// only database and the active one.
struct CompanyWithSettings {
    QString company;  // path of the company file
    QString user;
    QString password;
};

// Copies the built company `fixture` to `companyPath` and saves the link's settings for it in
// `registry`.
CompanyWithSettings installCompanyWithSettings(const QString& fixture, const QString& companyPath,
                                               Registry& registry);

// Makes a company of these employees in code, for a test whose case is the company itself, with
// the same user, password and settings as the fixtures.
CompanyWithSettings installCompanyWithSettings(const std::vector<payroll::EmployeeData>& employees,
                                               const QString& companyPath, Registry& registry);

// The link's settings naming `companyPath`, with this user and password.
void saveLinkSettingsFor(const QString& companyPath, Registry& registry, const QString& user,
                         const QString& password);

}  // namespace quelm::testing
