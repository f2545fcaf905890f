// quelm-payroll export choosing its period as the export dialog does, and handing the file to the
// link as quelm-payroll pass does.

#include "export/pay_periods.h"
#include "export/payroll_settings.h"
#include "platform/profile/profile_file.h"
#include "tests/export/payroll_data_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/test_server.h"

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
    // Each test starts from the same data: the pay years 2023 and 2024, four groups and their
    // employees, an empty out folder that Dir points the export at, and PerNum 2. PerNum is the
    // saved period the Defaults case falls back to: group 1's 2024 pay year starts on Monday 1
    // April 2024, which is 52 weeks after 3 April 2023, so period 2 is 8 to 14 April.
    void SetUp() override {
        PayrollDataTest::SetUp();
        makeYears({2023, 2024});
        makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2023, 4, 3}},
                    {2, "Office", PayPeriodKind::MonthlyOnDate, 20, {2024, 1, 20}},
                    {3, "Late", PayPeriodKind::Weekly, 0, {2023, 4, 19}},
                    {4, "Fifth", PayPeriodKind::MonthlyOnDate, 5, {2024, 1, 5}}});
        makeEmployees();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        // The tests look for APAY.TXT only in this folder. The refusal tests read its absence as
        // proof that nothing was written.
        setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
        setIniValue(QStringLiteral("PerNum"), QStringLiteral("2"));
    }

    // Every run names the fixture folder with --data, and the test's own arguments follow it. A
    // test therefore never has to repeat the data folder.
    ProgramRun runExport(const QStringList& extra) {
        return runQuelmPayroll(
            QStringList{QStringLiteral("export"), QStringLiteral("--data"), folder()} + extra);
    }
    // The JSON object on the last line of the output.
    static QJsonObject printed(const ProgramRun& result) {
        // Empty parts are skipped so that the trailing newline does not make the last element an
        // empty string. With no output at all the result is an empty object, so later value()
        // calls give undefined and never index a missing line.
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QJsonObject()
                               : QJsonDocument::fromJson(lines.last().toUtf8()).object();
    }

    // A payroll company holding 1001 (two payment lines) and, when asked, 1002.
    void makeCompany(bool with1002) {
        // Leaving 1002 out of the company is what makes the link refuse that employee's line with
        // "Unable to Find Employee 1002". The refusal tests depend on this.
        std::vector<payroll::EmployeeData> employees{
            {1, "1001", "Ann", "Lee", "A", {{101, 12.5, 12.5, 0}, {102, 18.75, 18.75, 0}}}};
        if (with1002) {
            employees.push_back({2, "1002", "Bob", "Ray", "B", {{101, 12.5, 12.5, 0}}});
        }
        makePayrollCompany(employees);
    }
    // Takes the hours of each company employee's first payment line, so it shows what a pass
    // posted. For example, a full pass gives {8, 7.5}: 1001's first line and 1002's only line.
    // front() relies on every employee that makeCompany creates having at least one line.
    QList<double> firstLineHours() const {
        QList<double> hours;
        for (const QList<double>& lines : paymentHours()) {
            hours.append(lines.front());
        }
        return hours;
    }
};

// One parameter row. name becomes the test's name suffix, arguments are appended after --no-link
// and --json, from and to are the ISO dates expected in the JSON, and groups are the group numbers
// expected in order.
struct RangeCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* from;
    const char* to;
    QList<int> groups;
};

class ExportRangeChoiceTest : public ExportRangeCommandTest,
                              public ::testing::WithParamInterface<RangeCase> {};

// --no-link keeps the run to choosing and writing, so the JSON must carry no pass key. The INI is
// compared before and after because choosing a period must not save it back.
TEST_P(ExportRangeChoiceTest, ChoosesTheRangeAndGroupsAsTheDialog) {
    QStringList arguments{QStringLiteral("--no-link"), QStringLiteral("--json")};
    for (const char* argument : GetParam().arguments) {
        arguments.append(QLatin1String(argument));
    }
    // The bytes are read before the run. Any write the export made to QUELM.INI, even one that
    // rewrites the same values, would show up as a difference.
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

// PeriodZeroWraps shows period 0 taken as the last week of the 2024 pay year: 1 April 2024 plus 52
// weeks ends on 30 March 2025, whose week starts on 24 March. FirstMonthDay takes group 2, the
// first monthly-date group, with the saved period 2, which is 21 February to 20 March 2024.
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

// Each case must exit with status 2, print a part of its message on stderr and leave no export
// file. Parse errors, an unknown group, a missing output folder and dates outside the held pay
// years all count as refusals.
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
        {{"--out", "/nonexistent/exports"},
         "error: the output folder /nonexistent/exports does not exist; make it (mkdir -p "
         "/nonexistent/exports) or name another with --out"},
        {{"--date", "31/02/2024"},
         "export: --date needs a date as DD/MM/YYYY or YYYY-MM-DD, not '31/02/2024'"},
        {{"--date", "yesterday"}, "not 'yesterday'"},
        {{"--date", "2024-04-08", "--period", "3"}, "give --date or --period, not both"},
        {{"--date", "2024-04-08", "--year", "2024"}, "give --date or --year, not both"},
        {{"--date", "2023-04-02"},
         "error: no period of group 1 (Weekly) holds 02/04/2023: its pay years start on "
         "03/04/2023"},
        {{"--date", "2025-04-02"},
         "error: 02/04/2025 is in the pay year of 2025, which the "
         "payroll year table sysyear.db does not hold"},
    };
    // The match is on a substring, so a case may hold only the telling part of a message, as "not
    // 'yesterday'" does.
    for (const Case& c : cases) {
        QStringList arguments;
        for (const char* argument : c.arguments) {
            arguments.append(QLatin1String(argument));
        }
        const ProgramRun result = runExport(arguments);
        EXPECT_EQ(result.exitCode, 2) << c.error;
        EXPECT_TRUE(result.err.contains(QLatin1String(c.error))) << result.err.toStdString();
        // The file is checked on every pass of the loop. An earlier case that wrongly wrote it
        // would also make every later case fail.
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

// The run the export hands over keeps the file's period and dates: history and the report say them.
TEST_F(ExportRangeCommandTest, TheHandedOverRunKeepsTheFilesPeriod) {
    // The date 8 April 2024 falls in weekly period 2. The text output must name that period with
    // its dates, in the same words that history shows later.
    makeCompany(true);
    const ProgramRun result = runExport({QStringLiteral("--date"), QStringLiteral("2024-04-08"),
                                         QStringLiteral("--kind"), QStringLiteral("weekly")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString period = QStringLiteral("period 2 (Weekly), 08/04/2024 to 14/04/2024");
    ASSERT_TRUE(result.out.contains(period)) << result.out.toStdString();

    // Entry 0 of the runs array is read as the run just made. The second look, after a hand-made
    // pass, finds that newer run at the same index.
    const QJsonObject runs =
        QJsonDocument::fromJson(
            runQuelmPayroll({QStringLiteral("history"), QStringLiteral("--json")}).out.toUtf8())
            .object();
    EXPECT_EQ(runs.value(QStringLiteral("runs")).toArray().at(0)[QStringLiteral("period")], period);
    EXPECT_TRUE(
        runQuelmPayroll({QStringLiteral("history"), QStringLiteral("1")}).out.contains(period));
    // The report is checked through its text layer, so this step needs the pdftotext tool on the
    // machine.
    const QString pdf = path(QStringLiteral("run1.pdf"));
    ASSERT_EQ(runQuelmPayroll(
                  {QStringLiteral("history"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf})
                  .exitCode,
              0);
    EXPECT_TRUE(quelm::testing::outputOf(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .contains(period));

    // A file passed by hand has no period to keep.
    ASSERT_EQ(runQuelmPayroll({QStringLiteral("pass"), path(QStringLiteral("out/APAY.TXT")),
                               QStringLiteral("--yes")})
                  .exitCode,
              0);
    const QJsonObject again =
        QJsonDocument::fromJson(
            runQuelmPayroll({QStringLiteral("history"), QStringLiteral("--json")}).out.toUtf8())
            .object();
    EXPECT_EQ(again.value(QStringLiteral("runs")).toArray().at(0)[QStringLiteral("period")],
              QJsonValue(QJsonValue::Null));
}

TEST_F(ExportRangeCommandTest, RefusedLinesAreListedAndSavedAndTheStatusIsOne) {
    makeCompany(false);
    const QString saved = path(QStringLiteral("refused.txt"));
    const ProgramRun result = runExport({QStringLiteral("--save-errors"), saved});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    EXPECT_EQ(result.out, path(QStringLiteral("out/APAY.TXT")) +
                              QStringLiteral("\nperiod 2 (Weekly), 08/04/2024 to 14/04/2024\n"
                                             "groups: 1 Hourly\n"
                                             "2 employees, 3 records, 17.50 hours "
                                             "(1 15.50, 2 2.00)\n"
                                             "Unable to Find Employee 1002\n"));
    // The saved list ends each refused line with CRLF, while stdout uses a bare newline.
    EXPECT_EQ(readFile(saved), "Unable to Find Employee 1002\r\n");
    // Only 1001 was posted, so only one employee's first line appears.
    EXPECT_EQ(firstLineHours(), QList<double>{8});
}

// An error list the link's pass would refuse stops the export before it writes its file, and the
// company keeps every byte.
TEST_F(ExportRangeCommandTest, AnErrorListPassWouldRefuseStopsTheExportBeforeItsFile) {
    // Each target is refused before any work: the company file itself, the export file about to be
    // written, and a folder. The status is 2, stderr holds exactly one error line, no APAY.TXT
    // exists, and the company's bytes are unchanged.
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

// The whole of stdout must parse as a single JSON document. The refused lines travel inside it
// under pass.refused_lines instead of being printed as text lines.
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
    // A user's --no-link leaves out both the pass key and any "not passed" note. The test proves
    // this first, so that the RemoteSage note below can be told apart from it.
    makeCompany(true);
    const ProgramRun noLink = runExport({QStringLiteral("--json"), QStringLiteral("--no-link")});
    ASSERT_EQ(noLink.exitCode, 0) << noLink.err.toStdString();
    EXPECT_FALSE(printed(noLink).contains(QStringLiteral("pass")));
    EXPECT_FALSE(noLink.err.contains(QLatin1String("not passed")));

    // With RemoteSage on, pass is present but null and pass_skipped gives the reason. The same
    // note reaches stderr with or without --json.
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
    // The file is still written, but nothing reached the company. Its first lines therefore keep 0
    // hours, where a real pass gives 8 and 7.5.
    EXPECT_EQ(firstLineHours(), (QList<double>{0, 0}));
}

// A pass that stops tells why in the export's JSON exactly as pass --json does.
TEST_F(ExportRangeCommandTest, AStoppedPassGivesTheSameStoppedAndReasonAsPass) {
    // Removing the company file makes the pass stop after the export has written APAY.TXT. A pass
    // run alone on that same file must then print an identical object and the same status 2.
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

// The group tables are removed before they are made again. Group 5 is the only monthly-lastday
// group, so --kind monthly-lastday reaches it. Its day 8 lies outside 1 to 7, and the export
// refuses it with status 2 before writing any file.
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

// --date takes the period holding the day, whatever the saved number; the output names the period,
// its dates, the groups and the hours the file holds, as text and as JSON.
TEST_F(ExportRangeCommandTest, ADateTakesThePeriodHoldingItAndTheOutputNamesIt) {
    // Both date formats are accepted, and the last day of a period still belongs to it: 14 April
    // is in period 2. 31 March 2024 falls in the 2023 pay year, which began on 3 April 2023, so it
    // is weekly period 52, running from 25 to 31 March.
    const struct {
        const char* date;
        const char* kind;
        int period;
        const char* from;
        const char* to;
        const char* line;
    } cases[] = {
        {"08/04/2024", "weekly", 2, "2024-04-08", "2024-04-14",
         "period 2 (Weekly), 08/04/2024 to 14/04/2024"},
        {"2024-04-14", "weekly", 2, "2024-04-08", "2024-04-14",
         "period 2 (Weekly), 08/04/2024 to 14/04/2024"},
        {"2024-04-15", "weekly", 3, "2024-04-15", "2024-04-21",
         "period 3 (Weekly), 15/04/2024 to 21/04/2024"},
        {"2024-03-31", "weekly", 52, "2024-03-25", "2024-03-31",
         "period 52 (Weekly), 25/03/2024 to 31/03/2024"},
        {"2024-03-20", "monthly-date", 2, "2024-02-21", "2024-03-20",
         "period 2 (Monthly (on Date) day 20), 21/02/2024 to 20/03/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const QStringList arguments{QStringLiteral("--no-link"), QStringLiteral("--date"),
                                    QLatin1String(c.date), QStringLiteral("--kind"),
                                    QLatin1String(c.kind)};
        // Each case runs twice: with --json to check the numbers, and as text to check its second
        // line.
        const ProgramRun json = runExport(arguments + QStringList{QStringLiteral("--json")});
        ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
        const QJsonObject printedJson = printed(json);
        EXPECT_EQ(printedJson.value(QStringLiteral("period")).toInt(), c.period);
        EXPECT_EQ(printedJson.value(QStringLiteral("from")).toString(), QLatin1String(c.from));
        EXPECT_EQ(printedJson.value(QStringLiteral("to")).toString(), QLatin1String(c.to));
        const ProgramRun text = runExport(arguments);
        ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
        EXPECT_EQ(text.out.split(QLatin1Char('\n')).value(1), QLatin1String(c.line));
    }

    // The week of the fixture's hours: 1001 and 1002 of group 1.
    const ProgramRun week = runExport({QStringLiteral("--no-link"), QStringLiteral("--json"),
                                       QStringLiteral("--date"), QStringLiteral("10/04/2024")});
    // With no --kind the weekly kind is taken, and weekly groups have no month day, so month_day
    // is null. The hours split as 15.5 for code 1 and 2.0 for code 2, making 17.5.
    ASSERT_EQ(week.exitCode, 0) << week.err.toStdString();
    const QJsonObject json = printed(week);
    EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QLatin1String("Weekly"));
    EXPECT_EQ(json.value(QStringLiteral("month_day")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(json.value(QStringLiteral("groups")).toArray(), QJsonArray{1});
    EXPECT_EQ(json.value(QStringLiteral("employees")).toInt(), 2);
    EXPECT_EQ(json.value(QStringLiteral("records")).toInt(), 3);
    EXPECT_EQ(json.value(QStringLiteral("hours")).toDouble(), 17.5);
    EXPECT_EQ(json.value(QStringLiteral("hours_by_code")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("1")},
                                      {QStringLiteral("hours"), 15.5}},
                          QJsonObject{{QStringLiteral("code"), QStringLiteral("2")},
                                      {QStringLiteral("hours"), 2.0}}}));

    // Dates given alone name no period, and their groups are read without their names.
    const ProgramRun given = runExport({QStringLiteral("--no-link"), QStringLiteral("--from"),
                                        QStringLiteral("2024-04-08"), QStringLiteral("--to"),
                                        QStringLiteral("2024-04-09")});
    // Dates given without a choice name no period, and every group is listed by number alone.
    ASSERT_EQ(given.exitCode, 0) << given.err.toStdString();
    EXPECT_EQ(given.out.split(QLatin1Char('\n')).value(1),
              QLatin1String("dates 08/04/2024 to 09/04/2024 (given)"));
    EXPECT_EQ(given.out.split(QLatin1Char('\n')).value(2), QLatin1String("groups: 1, 2, 3, 4"));
}

// "today" is the day the program runs on: the same outcome as that day written out.
TEST_F(ExportRangeCommandTest, TodayIsTheDayTheExportRuns) {
    // The word "today" and the ISO date of the same day must give identical status, stdout and
    // stderr.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const ProgramRun byWord =
        runExport({QStringLiteral("--no-link"), QStringLiteral("--date"), QStringLiteral("today")});
    const ProgramRun byDate =
        runExport({QStringLiteral("--no-link"), QStringLiteral("--date"), today});
    EXPECT_EQ(byWord.exitCode, byDate.exitCode);
    EXPECT_EQ(byWord.out, byDate.out);
    EXPECT_EQ(byWord.err, byDate.err);
}

// doctor takes a DBPath that is an alias as the alias: its server reached and logged into, the
// export's tables opened there; a refused login fails that server's check and the data folder's.
TEST_F(ExportRangeCommandTest, DoctorChecksADataFolderThatIsAnAliasOnItsServer) {
    // The test is skipped when no test server login is configured. Otherwise it writes an alias
    // file pointing QSRV at a fresh database, copies the data folder there and sets DBPath to QSRV
    // in the payroll INI. doctor then has to go through the alias.
    const auto login = quelm::testing::testServerLogin();
    if (!login) {
        GTEST_SKIP() << "no test server";
    }
    const quelm::testing::TestServerDatabase database(*login);
    ASSERT_TRUE(database.ready());
    const QString alias = path(QStringLiteral("windows/QUELMDB.INI"));
    const auto writeAlias = [&](const QString& passwordFile) {
        QFile file(alias);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(quelm::testing::aliasSection(
            QStringLiteral("QSRV"), {login->socket, login->user, passwordFile}, database.name()));
    };
    // The alias is written first with the working password file. The copy and the first doctor run
    // both log in through it.
    writeAlias(login->passwordFile);
    const ProgramRun copied =
        runQuelmPayroll({QStringLiteral("data"), QStringLiteral("copy"), QStringLiteral("--from"),
                         folder(), QStringLiteral("--to"), QStringLiteral("QSRV")});
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    profile::ProfileFile(QLatin1String(kPayrollIniFile))
        .writeString(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"),
                     QStringLiteral("QSRV"));

    const ProgramRun working = runQuelmPayroll({QStringLiteral("doctor")});
    for (const char* line : {"alias file: ok: ", "SQL driver: ok: ",
                             "server QSRV: ok: logged in; the export's tables open",
                             "data folder: ok: DBPath QSRV is an alias of QUELMDB.INI"}) {
        EXPECT_TRUE(working.out.contains(QLatin1String(line))) << line << "\n"
                                                               << working.out.toStdString();
    }

    // The alias is rewritten with a wrong password. The server check has to fail with the server's
    // refusal, and the data folder check fails along with it, giving status 1.
    const QString wrong = writeFile(QStringLiteral("wrong.pw"), "not-the-password\n");
    ASSERT_TRUE(QFile::setPermissions(wrong, QFile::ReadOwner | QFile::WriteOwner));
    writeAlias(wrong);
    const ProgramRun refused = runQuelmPayroll({QStringLiteral("doctor")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(QStringLiteral("server QSRV: FAILING: ")) &&
                refused.out.contains(QStringLiteral("Access denied")) &&
                refused.out.contains(QStringLiteral("data folder: FAILING: DBPath QSRV is an "
                                                    "alias whose server fails")))
        << refused.out.toStdString();
}

}  // namespace
}  // namespace quelm::exporting::testing
