/*
 * Sets up each pass-hours test with a company store and link settings in its own temporary folder.
 * Every message box is logged into the same events list that the recording view writes to. Helpers
 * write a data file and run a new pass on it, rebuild the company with a chosen number of
 * employees, and read the store back.
 */
#include "tests/link/run_fixture.h"

#include "link/link_settings.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/store_faults.h"
#include "tests/support/company_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quelm::link::testing {

using payroll::CompanyData;

void RunTest::SetUp() {
    TempFolderTest::SetUp();
    quelm::testing::installCompanyWithSettings(QStringLiteral("standard_company"), storePath(),
                                               registry);
    // Each box is logged as "kind: text" before the test's hook runs, so the hook already finds it
    // in events.
    messages.onShow([this](const Message& message) {
        events.append(messageKindName(message.kind) + ": " + message.text);
        if (whileBoxIsUp) {
            whileBoxIsUp(message);
        }
    });
}

CompanyData RunTest::standardCompany() {
    return payroll::parseCompanyJson(quelm::testing::readSourceFixture("standard_company.json"));
}

void RunTest::writeSettings(const SettingValues& values) {
    for (const auto& [name, text] : values) {
        registry.writeString(Hive::CurrentUser, QString::fromLatin1(kLinkSettingsKey), name, text);
    }
}

RunOutcome RunTest::pass(const QByteArray& file) {
    writeFile("APAY.TXT", file);
    return passPath(dataFile);
}

RunOutcome RunTest::passPath(const QString& file) {
    // Every pass builds a new run from the shared seams, replacing the one kept from the previous
    // pass.
    run = std::make_unique<PassToSageRun>(
        RunSeams{messages, view, payroll::storeConnectionFactory(faults), registry});
    return run->PassHoursToSage(file);
}

void RunTest::makeCompanyOf(int count, const std::vector<payroll::PaymentLineData>& payments) {
    CompanyData company = standardCompany();
    company.employees.clear();
    for (int i = 0; i < count; ++i) {
        company.employees.push_back({i + 1, QString::number(1000 + i), "F", "S", "I", payments});
    }
    // The old store file is deleted before the new company is created at the same path.
    QFile::remove(storePath());
    payroll::createCompanyStore(storePath(), company, true, quelm::testing::kTestHashIterations);
}

CompanyData RunTest::stored() const {
    CompanyData company = payroll::readCompanyStore(storePath());
    company.users.clear();
    return company;
}

}  // namespace quelm::link::testing
