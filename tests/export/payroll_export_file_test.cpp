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
    // Codes as mapped (an empty code, two rates on one code); blanks in the number kept; the
    // number in Windows-1252 bytes.
    const std::array<QString, 6> codes{QStringLiteral("12"), QString(),
                                       QStringLiteral("12"), QStringLiteral("4"),
                                       QStringLiteral("5"),  QStringLiteral("6")};
    TEmpListObj employee{7, QStringLiteral(" Zoë 12 "), 1, {3600, 7200, 1800}};
    EXPECT_EQ(PayrollExportRecords(employee, codes, false),
              QByteArray(" Zo\xeb 12 ,12,001.00\r\n Zo\xeb 12 ,,002.00\r\n"
                         " Zo\xeb 12 ,12,000.50\r\n"));
}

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
