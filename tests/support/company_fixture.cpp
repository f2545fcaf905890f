/*
 * Sets up payroll companies for tests and saves the link's settings for them in a Registry. Both
 * installers end in saveLinkSettingsFor, which names the one company as the only database, marked
 * true, with a given user and password. They differ in where the company comes from: a built
 * fixture file copied into place with its first user read from the matching JSON, or a store made
 * in code from given employees with fixed credentials.
 */
#include "tests/support/company_fixture.h"

#include "link/link_settings.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"
#include "tests/support/fixture_files.h"

#include <gtest/gtest.h>

namespace quelm::testing {

namespace {

// The one user of every company made in code; tests read it back from the returned
// CompanyWithSettings.
const QString kUser = QStringLiteral("MANAGER");
const QString kPassword = QStringLiteral("secret");

}  // namespace

void saveLinkSettingsFor(const QString& companyPath, Registry& registry, const QString& user,
                         const QString& password) {
    SetupSettings settings;
    settings.user = user;
    settings.password = password;
    settings.databases = {{companyPath, true}};
    saveSetupSettings(registry, settings);
}

CompanyWithSettings installCompanyWithSettings(const QString& fixture, const QString& companyPath,
                                               Registry& registry) {
    // A missing fixture is reported but setup carries on, so the settings are still saved and the
    // test fails where it uses the company.
    EXPECT_TRUE(copyBuiltFixture(fixture + QStringLiteral(".mdb"), companyPath))
        << "no fixture " << fixture.toStdString();
    const payroll::CompanyData form =
        payroll::parseCompanyJson(readSourceFixture(fixture + QStringLiteral(".json")));
    // With no users in the JSON, the settings get whatever name and password a default UserData
    // holds.
    const payroll::UserData first = form.users.empty() ? payroll::UserData() : form.users.front();
    saveLinkSettingsFor(companyPath, registry, first.name, first.password);
    return {companyPath, first.name, first.password};
}

CompanyWithSettings installCompanyWithSettings(const std::vector<payroll::EmployeeData>& employees,
                                               const QString& companyPath, Registry& registry) {
    payroll::CompanyData company;
    company.users = {{kUser, kPassword}};
    company.employees = employees;
    // kTestHashIterations keeps password hashing cheap while the company is created.
    payroll::createCompanyStore(companyPath, company, false, kTestHashIterations);
    saveLinkSettingsFor(companyPath, registry, kUser, kPassword);
    return {companyPath, kUser, kPassword};
}

}  // namespace quelm::testing
