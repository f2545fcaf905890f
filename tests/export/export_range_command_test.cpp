// quelm-payroll export choosing its period as the export dialog does, and handing the file to the
// link as quelm-payroll pass does.

#include "export/pay_periods.h"
#include "tests/export/payroll_data_fixture.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quelm::exporting::testing {
namespace {

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;

// Weekly group 1 (pay years from Monday 3 April 2023), weekly group 3 whose pay years start 16
// days later, and monthly groups 2 (the 20th) and 4 (the 5th); the years 2023 and 2024.
class ExportRangeCommandTest : public PayrollDataTest {
protected:
    void SetUp() override {
        PayrollDataTest::SetUp();
        makeYears({2023, 2024});
        makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2023, 4, 3}},
                    {2, "Office", PayPeriodKind::MonthlyOnDate, 20, {2024, 1, 20}},
                    {3, "Late", PayPeriodKind::Weekly, 0, {2023, 4, 19}},
                    {4, "Fifth", PayPeriodKind::MonthlyOnDate, 5, {2024, 1, 5}}});
        makeEmployees();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
        setIniValue(QStringLiteral("PerNum"), QStringLiteral("2"));
    }

    ProgramRun runExport(const QStringList& extra) {
        return runQuelmPayroll(
            QStringList{QStringLiteral("export"), QStringLiteral("--data"), folder()} + extra);
    }
    // The JSON object on the last line of the output.
    static QJsonObject printed(const ProgramRun& result) {
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QJsonObject()
                               : QJsonDocument::fromJson(lines.last().toUtf8()).object();
    }

    // A payroll company holding 1001 (two payment lines) and, when asked, 1002.
    void makeCompany(bool with1002) {
        std::vector<payroll::EmployeeData> employees{
            {1, "1001", "Ann", "Lee", "A", {{101, 12.5, 12.5, 0}, {102, 18.75, 18.75, 0}}}};
        if (with1002) {
            employees.push_back({2, "1002", "Bob", "Ray", "B", {{101, 12.5, 12.5, 0}}});
        }
        makePayrollCompany(employees);
    }
    QList<double> firstLineHours() const {
        QList<double> hours;
        for (const QList<double>& lines : paymentHours()) {
            hours.append(lines.front());
        }
        return hours;
    }
};

struct RangeCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* from;
    const char* to;
    QList<int> groups;
};

class ExportRangeChoiceTest : public ExportRangeCommandTest,
                              public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ExportRangeChoiceTest, ChoosesTheRangeAndGroupsAsTheDialog) {
    QStringList arguments{QStringLiteral("--no-link"), QStringLiteral("--json")};
    for (const char* argument : GetParam().arguments) {
        arguments.append(QLatin1String(argument));
    }
    const QByteArray iniBefore = readFile(path(QStringLiteral("windows/QUELM.INI")));
    const ProgramRun result = runExport(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject json = printed(result);
    EXPECT_EQ(json.value(QStringLiteral("from")).toString(), QLatin1String(GetParam().from));
    EXPECT_EQ(json.value(QStringLiteral("to")).toString(), QLatin1String(GetParam().to));
    QJsonArray groups;
    for (const int group : GetParam().groups) {
        groups.append(group);
    }
    EXPECT_EQ(json.value(QStringLiteral("groups")).toArray(), groups);
    EXPECT_FALSE(json.contains(QStringLiteral("pass")));
    EXPECT_EQ(readFile(path(QStringLiteral("windows/QUELM.INI"))), iniBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExportRangeChoiceTest,
    ::testing::Values(
        // The highest year, the first kind with groups, the saved period, the ticked groups.
        RangeCase{"Defaults", {}, "2024-04-08", "2024-04-14", {1}},
        RangeCase{
            "YearAndPeriod", {"--year", "2023", "--period", "1"}, "2023-04-03", "2023-04-09", {1}},
        RangeCase{"PeriodZeroWraps", {"--period", "0"}, "2025-03-24", "2025-03-30", {1}},
        RangeCase{"GroupsReplaceTheTicks", {"--groups", "1,3"}, "2024-04-08", "2024-04-14", {1, 3}},
        RangeCase{"FirstMonthDay", {"--kind", "monthly-date"}, "2024-02-21", "2024-03-20", {2}},
        // The day picks among the listed groups; the first group of the kind gives the pay year.
        RangeCase{"ChosenMonthDay",
                  {"--kind", "monthly-date", "--day", "20", "--groups", "2,4"},
                  "2024-02-21",
                  "2024-03-20",
                  {2}},
        // Dates given with a choice replace its period's dates, as the dialog's specified dates
        // do; the groups are still the choice's.
        RangeCase{"SpecifiedDates",
                  {"--kind", "monthly-date", "--from", "2024-04-01", "--to", "07/04/2024"},
                  "2024-04-01",
                  "2024-04-07",
                  {2}}),
    [](const ::testing::TestParamInfo<RangeCase>& testCase) { return testCase.param.name; });

TEST_F(ExportRangeCommandTest, RefusesAChoiceThatMatchesNoGroupOrMixesTheWays) {
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"--kind", "four-weekly"}, "error: No group has the pay period kind 5"},
        {{"--kind", "monthly-date", "--day", "21"}, "error: No group of this kind ends"},
        {{"--kind", "fortnightly"}, "export: 'fortnightly' is not a pay period kind"},
        {{"--from", "01/04/2024", "--period", "3"}, "give both --from and --to, or neither"},
        {{"--groups", "1,77"}, "error: group 77 does not exist (groups: 1, 2, 3, 4)"},
    };
    for (const Case& c : cases) {
        QStringList arguments;
        for (const char* argument : c.arguments) {
            arguments.append(QLatin1String(argument));
        }
        const ProgramRun result = runExport(arguments);
        EXPECT_EQ(result.exitCode, 2) << c.error;
        EXPECT_TRUE(result.err.contains(QLatin1String(c.error))) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("out/APAY.TXT"))));
    }
}

TEST_F(ExportRangeCommandTest, HandsTheFileToTheLinkAsPassDoes) {
    makeCompany(true);
    const ProgramRun result = runExport({QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject pass = printed(result).value(QStringLiteral("pass")).toObject();
    EXPECT_EQ(pass.value(QStringLiteral("posted")).toInt(), 3);
    EXPECT_EQ(pass.value(QStringLiteral("refused")).toInt(), 0);
    EXPECT_EQ(pass.value(QStringLiteral("stopped")), QJsonValue(false));
    EXPECT_EQ(pass.value(QStringLiteral("reason")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(firstLineHours(), (QList<double>{8, 7.5}));
}

TEST_F(ExportRangeCommandTest, RefusedLinesAreListedAndSavedAndTheStatusIsOne) {
    makeCompany(false);
    const QString saved = path(QStringLiteral("refused.txt"));
    const ProgramRun result = runExport({QStringLiteral("--save-errors"), saved});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    EXPECT_EQ(result.out, path(QStringLiteral("out/APAY.TXT")) +
                              QStringLiteral("\n2 employees, 3 records\n"
                                             "Unable to Find Employee 1002\n"));
    EXPECT_EQ(readFile(saved), "Unable to Find Employee 1002\r\n");
    EXPECT_EQ(firstLineHours(), QList<double>{8});
}

// An error list the link's pass would refuse stops the export before it writes its file, and the
// company keeps every byte.
TEST_F(ExportRangeCommandTest, AnErrorListPassWouldRefuseStopsTheExportBeforeItsFile) {
    makeCompany(true);
    const QString company = path(QStringLiteral("payroll.mdb"));
    const QString file = path(QStringLiteral("out/APAY.TXT"));
    const QByteArray companyBytes = readFile(company);
    const struct {
        QString out;
        QString why;
    } cases[] = {
        {company, QStringLiteral("is the payroll company (DBFile of the link settings)")},
        {file, QStringLiteral("is the export file being passed")},
        {path(QStringLiteral("out")), QStringLiteral("is a folder")},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.out.toStdString());
        const ProgramRun result = runExport({QStringLiteral("--save-errors"), refused.out});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
                  QStringLiteral("error: --save-errors %1: %2\n").arg(refused.out, refused.why));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(readFile(company), companyBytes);
    }
}

TEST_F(ExportRangeCommandTest, WithJsonTheRefusedLinesAreInsideTheOneObjectOnStdout) {
    makeCompany(false);
    const ProgramRun result = runExport({QStringLiteral("--json")});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    const QJsonObject pass = document.object().value(QStringLiteral("pass")).toObject();
    EXPECT_EQ(pass.value(QStringLiteral("posted")).toInt(), 2);
    EXPECT_EQ(pass.value(QStringLiteral("refused")).toInt(), 1);
    EXPECT_EQ(pass.value(QStringLiteral("refused_lines")).toArray(),
              QJsonArray{QStringLiteral("Unable to Find Employee 1002")});
}

// The settings' RemoteSage is said, on stderr and in the JSON; the user's own --no-link is not.
TEST_F(ExportRangeCommandTest, RemoteOrNoLinkWritesTheFileOnly) {
    makeCompany(true);
    const ProgramRun noLink = runExport({QStringLiteral("--json"), QStringLiteral("--no-link")});
    ASSERT_EQ(noLink.exitCode, 0) << noLink.err.toStdString();
    EXPECT_FALSE(printed(noLink).contains(QStringLiteral("pass")));
    EXPECT_FALSE(noLink.err.contains(QLatin1String("not passed")));

    setIniValue(QStringLiteral("RemoteSage"), QStringLiteral("1"));
    const QString why = QStringLiteral(
        "the file was not passed to the link: RemoteSage is on in QUELM.INI (\"Sage is NOT "
        "Installed on this PC\")");
    const ProgramRun result = runExport({QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(printed(result).value(QStringLiteral("pass")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(printed(result).value(QStringLiteral("pass_skipped")).toString(), why);
    EXPECT_TRUE(result.err.contains(QStringLiteral("note: ") + why + QLatin1Char('\n')))
        << result.err.toStdString();
    EXPECT_TRUE(runExport({}).err.contains(QStringLiteral("note: ") + why));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("out/APAY.TXT"))));
    EXPECT_EQ(firstLineHours(), (QList<double>{0, 0}));
}

// A pass that stops tells why in the export's JSON exactly as pass --json does.
TEST_F(ExportRangeCommandTest, AStoppedPassGivesTheSameStoppedAndReasonAsPass) {
    makeCompany(true);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("payroll.mdb"))));
    const ProgramRun result = runExport({QStringLiteral("--json")});
    EXPECT_EQ(result.exitCode, 2) << result.err.toStdString();
    const QJsonObject pass = printed(result).value(QStringLiteral("pass")).toObject();
    EXPECT_EQ(pass.value(QStringLiteral("stopped")), QJsonValue(true));
    EXPECT_FALSE(pass.value(QStringLiteral("reason")).toString().isEmpty());
    const ProgramRun alone = runQuelmPayroll(
        {QStringLiteral("pass"), path(QStringLiteral("out/APAY.TXT")), QStringLiteral("--json")});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_EQ(printed(alone), pass);
}

TEST_F(ExportRangeCommandTest, ALastDayGroupWhoseDayIsNoWeekdayIsRefused) {
    QFile::remove(path(QStringLiteral("data/groupdt.db")));
    QFile::remove(path(QStringLiteral("data/groupnm.db")));
    makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2023, 4, 3}},
                {5, "Fridays", PayPeriodKind::MonthlyLastDay, 8, {2024, 1, 26}}});
    const ProgramRun result =
        runExport({QStringLiteral("--kind"), QStringLiteral("monthly-lastday")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, QLatin1String("error: group 5 is paid Monthly (LastDay), but its day "
                                        "(PeriodEnd) 8 is not a weekday 1 (Monday) to 7 "
                                        "(Sunday); correct the group in Quelm\n"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out/APAY.TXT"))));
}

}  // namespace
}  // namespace quelm::exporting::testing
