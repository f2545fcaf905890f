/*
 * Tests how the trimbo console reads link settings from a registry held in the test folder, and
 * the text listings of settings and of a payroll employee. Settings are written with
 * saveSetupSettings or by direct registry writes, then read with ReadLinkSettings into a
 * ConsoleSettings. The tests pin down which fields change when a read fails part way.
 */
#include "dev_tools/trimbo/console_settings.h"

#include "link/employee_list.h"
#include "link/link_settings.h"
#include "platform/registry/registry.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace quelm::trimbo {
namespace {

using quelm::testing::errorTextOf;
using quelm::testing::kNoError;

const QString kKey = QString::fromLatin1(kLinkSettingsKey);
// The database path the settings hold after a read with no key present.
const QString kDefaultDatabase =
    QStringLiteral("c:\\sage data\\sage payroll\\company_001\\paydata\\payroll.mdb");

class ReadLinkSettingsTest : public quelm::testing::TempFolderTest {
protected:
    // Writes a full set of setup settings with the given password, a single database and debug on.
    void saveWithPassword(const QString& password) {
        SetupSettings saved;
        saved.user = "PAYCLERK";
        saved.password = password;
        saved.databases = {{"/payroll/company.mdb", true}};
        saved.debug = true;
        saveSetupSettings(registry, saved);
    }

    Registry registry{path("registry")};
};

TEST_F(ReadLinkSettingsTest, WithoutAKeyTheEmptyPasswordStopsTheReadAndNoKeyIsCreated) {
    ConsoleSettings settings;
    EXPECT_EQ(errorTextOf([&] { ReadLinkSettings(registry, settings); }),
              "'$' is not a valid integer value");
    EXPECT_EQ(settings.dbFile, kDefaultDatabase);
    EXPECT_EQ(settings.user, "MANAGER");
    EXPECT_EQ(settings.password, "");
    EXPECT_EQ(settings.empNoPos, 0);
    EXPECT_EQ(settings.hoursPos, 0);
    EXPECT_EQ(settings.ratePos, 0);
    EXPECT_FALSE(settings.debug);
    // The failed read must not create the key it looked for.
    EXPECT_FALSE(registry.keyExists(Hive::CurrentUser, kKey));
}

TEST_F(ReadLinkSettingsTest, ReadsAllSevenValuesWithThePositionsDefaults) {
    saveWithPassword("secret");
    ConsoleSettings settings;
    EXPECT_EQ(errorTextOf([&] { ReadLinkSettings(registry, settings); }), kNoError);
    EXPECT_EQ(settings.dbFile, "/payroll/company.mdb");
    EXPECT_EQ(settings.user, "PAYCLERK");
    EXPECT_EQ(settings.password, "secret");
    // The setup dialog writes the defaults writer's positions 0, 2 and 1.
    EXPECT_EQ(settings.empNoPos, 0);
    EXPECT_EQ(settings.hoursPos, 2);
    EXPECT_EQ(settings.ratePos, 1);
    EXPECT_TRUE(settings.debug);

    // With both position values deleted and EmpNoPos written as the string 3, the read takes 3 and
    // falls back to 2 and 1 for the others.
    registry.deleteValue(Hive::CurrentUser, kKey, "HoursPos");
    registry.deleteValue(Hive::CurrentUser, kKey, "RatePos");
    registry.writeString(Hive::CurrentUser, kKey, "EmpNoPos", "3");
    ConsoleSettings again;
    ReadLinkSettings(registry, again);
    EXPECT_EQ(again.empNoPos, 3);
    EXPECT_EQ(again.hoursPos, 2);
    EXPECT_EQ(again.ratePos, 1);
}

TEST_F(ReadLinkSettingsTest, AFailingValueKeepsTheEarlierValuesNewAndTheLaterOnesOld) {
    saveWithPassword("secret");
    registry.setValue(Hive::CurrentUser, kKey, "HoursPos", RegistryValue::dword(5));
    ConsoleSettings settings{"old.mdb", "OLD", "old", 7, 8, 9, false};
    // HoursPos stored as a DWORD fails the read: the database, password and employee position read
    // before it are new, while the hours and rate positions and debug keep the old 8, 9 and false.
    EXPECT_EQ(errorTextOf([&] { ReadLinkSettings(registry, settings); }),
              "Invalid data type for 'HoursPos'");
    EXPECT_EQ(settings.dbFile, "/payroll/company.mdb");
    EXPECT_EQ(settings.password, "secret");
    EXPECT_EQ(settings.empNoPos, 0);
    EXPECT_EQ(settings.hoursPos, 8);
    EXPECT_EQ(settings.ratePos, 9);
    EXPECT_FALSE(settings.debug);
}

TEST(SettingsListingTest, ListsEveryValueAndMasksThePassword) {
    const ConsoleSettings settings{"c:\\pay.mdb", "MANAGER", "s3cret pw", 0, 2, 1, true};
    // The password shows one asterisk per character: s3cret pw has nine, the space included.
    EXPECT_EQ(settingsListing(settings),
              (QStringList{"Program Settings", "Database - c:\\pay.mdb", "User - MANAGER",
                           "Password - *********", "Employee Pos - 0", "Hours Pos - 2",
                           "Rate  Pos - 1", "Debug On"}));
    // Default settings end the listing with Debug Off.
    EXPECT_EQ(settingsListing(ConsoleSettings{}).last(), "Debug Off");
}

TEST(EmployeeListingTest, ListsTheFiveFields) {
    link::TSageEmployee employee;
    employee.reference = 12;
    employee.surname = "O'Neil";
    employee.forename = "Ann";
    employee.worksNumber = "AB12";
    employee.index = 3;
    EXPECT_EQ(employeeListing(employee),
              (QStringList{"Employee Ref: 12", "Surname: O'Neil", "Forename: Ann",
                           "Employee Number: AB12", "Index: 3"}));
}

}  // namespace
}  // namespace quelm::trimbo
