#include "tests/link/run_fixture.h"

#include "link/link_settings.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/store_faults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace quelm::link::testing {

using payroll::CompanyData;
using payroll::EmployeeData;
using payroll::PaymentLineData;

namespace {

// Making a company hashes its user's password, which takes a while: each test copies one made
// once.
QString standardStoreFile() {
    static QTemporaryDir folder;
    static const QString file = [] {
        const QString made = folder.filePath("payroll.mdb");
        payroll::createCompanyStore(made, RunTest::standardCompany());
        return made;
    }();
    return file;
}

}  // namespace

void RunTest::SetUp() {
    TempFolderTest::SetUp();
    ASSERT_TRUE(QFile::copy(standardStoreFile(), storePath()));
    SetupSettings setup;
    setup.user = "MANAGER";
    setup.password = "secret";
    setup.databases = {{storePath(), true}};
    saveSetupSettings(registry, setup);
    messages.onShow([this](const Message& message) {
        events.append(messageKindName(message.kind) + ": " + message.text);
        if (whileBoxIsUp) {
            whileBoxIsUp(message);
        }
    });
}

CompanyData RunTest::standardCompany() {
    const std::vector<PaymentLineData> threeLines = {
        {10, 8.5, 9.0, 1}, {20, 12.75, 13.0, 2}, {30, 17.0, 18.0, 3}};
    CompanyData company;
    company.users = {{"MANAGER", "secret"}};
    company.employees = {
        EmployeeData{1, "123", "John", "Smith", "J", threeLines},
        EmployeeData{2, "AB12", "Kate", "Jones", "K", threeLines},
        EmployeeData{3, "ONeil", "Mary", "O'Neil", "M", threeLines},
        EmployeeData{4, "ab12", "Lee", "Brown", "L", threeLines},
        EmployeeData{5, "77", "Ann", "Short", "A", {threeLines.front()}},
    };
    return company;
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
    run = std::make_unique<PassToSageRun>(
        RunSeams{messages, view, payroll::storeConnectionFactory(faults), registry});
    return run->PassHoursToSage(file);
}

CompanyData RunTest::stored() const {
    CompanyData company = payroll::readCompanyStore(storePath());
    company.users.clear();
    return company;
}

}  // namespace quelm::link::testing
