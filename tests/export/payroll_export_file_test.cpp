#include "export/payroll_export_file.h"
#include "common/error.h"
#include "export/employee_query.h"
#include "platform/db/engine_error.h"

#include <gtest/gtest.h>

namespace quelm::exporting {
namespace {

const std::array<QString, 6> kOwnNumbers{QStringLiteral("1"), QStringLiteral("2"),
                                         QStringLiteral("3"), QStringLiteral("4"),
                                         QStringLiteral("5"), QStringLiteral("6")};

TEST(PayrollExportFilePath, AddsTheSeparatorOnlyWhenMissing) {
    EXPECT_EQ(PayrollExportFilePath(QStringLiteral("/data/out"), QLatin1Char('A')),
              QLatin1String("/data/out/APAY.TXT"));
    EXPECT_EQ(PayrollExportFilePath(QStringLiteral("/data/out/"), QLatin1Char('7')),
              QLatin1String("/data/out/7PAY.TXT"));
}

TEST(PayrollExportFilePath, RefusesAPathLongerThanTheLimitInsteadOfCuttingIt) {
    // 119 characters of folder, "/" and "APAY.TXT" make 128: allowed; one more is refused.
    const QString folder = QLatin1Char('/') + QString(118, QLatin1Char('d'));
    EXPECT_EQ(PayrollExportFilePath(folder, QLatin1Char('A')).size(), 128);
    EXPECT_THROW(PayrollExportFilePath(folder + QLatin1Char('d'), QLatin1Char('A')), Error);
}

TEST(PayrollExportRecords, WritesRatesAboveZeroInRateOrder) {
    TEmpListObj employee{7, QStringLiteral("1024"), 1, {135000, 0, 15300, -60, 0, 60}};
    EXPECT_EQ(PayrollExportRecords(employee, kOwnNumbers, false),
              QByteArray("1024,1,037.50\r\n1024,3,004.25\r\n1024,6,000.01\r\n"));
}

TEST(PayrollExportRecords, WritesAllSixRatesWhenZeroHoursAreWanted) {
    TEmpListObj employee{7, QStringLiteral("1024"), 1, {135000, 0, 0, -60, 0, 0}};
    EXPECT_EQ(PayrollExportRecords(employee, kOwnNumbers, true),
              QByteArray("1024,1,037.50\r\n1024,2,000.00\r\n1024,3,000.00\r\n"
                         "1024,4,--.--\r\n1024,5,000.00\r\n1024,6,000.00\r\n"));
}

TEST(PayrollExportRecords, WritesCodesAndNumbersAsTheyStand) {
    // Codes as mapped (an empty code); blanks in the number kept; the number in Windows-1252
    // bytes.
    const std::array<QString, 6> codes{QStringLiteral("12"), QString(),
                                       QStringLiteral("3"),  QStringLiteral("4"),
                                       QStringLiteral("5"),  QStringLiteral("6")};
    TEmpListObj employee{7, QStringLiteral(" Zoë 12 "), 1, {3600, 7200, 1800}};
    EXPECT_EQ(PayrollExportRecords(employee, codes, false),
              QByteArray(" Zo\xeb 12 ,12,001.00\r\n Zo\xeb 12 ,,002.00\r\n"
                         " Zo\xeb 12 ,3,000.50\r\n"));
}

struct SharedCodeCase {
    const char* name;
    std::array<QString, 6> codes;
    std::array<double, 6> hours;
    bool zeroHours;
    std::vector<ExportRecord> expected;
};

void PrintTo(const SharedCodeCase& sharedCase, std::ostream* stream) {
    *stream << sharedCase.name;
}

class SharedCodeTest : public ::testing::TestWithParam<SharedCodeCase> {};

// The payroll keeps one figure per payment line, so each code makes one record.
TEST_P(SharedCodeTest, OneRecordPerCodeWhereTheFirstRateStands) {
    const SharedCodeCase& sharedCase = GetParam();
    const TEmpListObj employee{7, QStringLiteral("1024"), 1, sharedCase.hours};
    EXPECT_EQ(EmployeeRecords(employee, sharedCase.codes, sharedCase.zeroHours),
              sharedCase.expected);
}

const QString k1 = QStringLiteral("1");
const QString k2 = QStringLiteral("2");
const QString k3 = QStringLiteral("3");

INSTANTIATE_TEST_SUITE_P(
    ByHand, SharedCodeTest,
    ::testing::Values(
        // Rates 1 and 3 on code 1: 1 h + 0.5 h at rate 1's place; rate 2 after it.
        SharedCodeCase{"TwoRatesOneCode",
                       {k1, k2, k1, QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
                       {3600, 7200, 1800},
                       false,
                       {{k1, 5400}, {k2, 7200}}},
        // The first rate of the code has no hours: the record stands where the rate with hours
        // does.
        SharedCodeCase{"FirstOfTheCodeWithoutHours",
                       {k2, k1, k3, k2, QStringLiteral("5"), QStringLiteral("6")},
                       {0, 60, 0, 120},
                       false,
                       {{k1, 60}, {k2, 120}}},
        // Every rate on one code, zero hours wanted: one record of the sum.
        SharedCodeCase{"AllRatesOneCode", {k1, k1, k1, k1, k1, k1}, {60, 0, 60}, true, {{k1, 120}}},
        // Zero hours wanted: a code whose rates hold nothing still makes its one record.
        SharedCodeCase{"ZeroHoursOnceForASharedCode",
                       {k1, k2, k2, k3, k3, k3},
                       {60},
                       true,
                       {{k1, 60}, {k2, 0}, {k3, 0}}}),
    [](const ::testing::TestParamInfo<SharedCodeCase>& testCase) { return testCase.param.name; });

TEST(PayrollExportRecords, WritesNothingForAnEmployeeWithoutHours) {
    EXPECT_EQ(PayrollExportRecords(TEmpListObj{7, QStringLiteral("1"), 1, {}}, kOwnNumbers, false),
              QByteArray());
}

TEST(EmployeeQueryText, ListsTheGroupsInTheOrderGiven) {
    EXPECT_EQ(EmployeeQueryText({1, 4, 12}),
              QLatin1String("select * from emdetail where GroupNo in (1, 4, 12)"));
    EXPECT_EQ(EmployeeQueryText({999}),
              QLatin1String("select * from emdetail where GroupNo in (999)"));
}

TEST(EmployeeQueryText, FailsAsTheDatabaseWouldWithoutAGroup) {
    EXPECT_THROW(EmployeeQueryText({}), db::EngineError);
}

TEST(ExportEmployeeNo, KeepsTheFirstTwelveCharactersWithTheirBlanks) {
    EXPECT_EQ(exportEmployeeNo(QStringLiteral(" AB 123456789XY")), QLatin1String(" AB 12345678"));
    EXPECT_EQ(exportEmployeeNo(QStringLiteral("  7  ")), QLatin1String("  7  "));
}

}  // namespace
}  // namespace quelm::exporting
