/*
 * Runs the quelm-payroll program as a separate process and checks its exit code, standard output
 * and standard error for the periods, rates and gui commands. Each test builds what it needs in
 * the fixture's data folder (tables through makeTable, files through writeFile), then calls run
 * one or more times. run overwrites the output and errors fields on every call, so each check
 * reads only the latest run. periodsJson adds --data and --json and parses the reply for the
 * periods tests. Every successful run here exits 0, and every refused command exits 2.
 */
#include "tests/export/group_tables.h"
#include "tests/platform/db/data_folder_fixture.h"
#include "tests/support/program_run.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace quelm::exporting {
namespace {

using testing::groupDetailDefinition;
using testing::groupDetailRow;

// quelm-payroll periods and rates, run as a script would run them.
class ExportCommandsTest : public db::testing::DataFolderTest {
protected:
    // Forwards to runQuelmPayroll and keeps its standard output and error in the fields for the
    // checks that follow. The default options leave the environment of the run unchanged.
    int run(const QStringList& arguments, const quelm::testing::RunOptions& options = {}) {
        const quelm::testing::ProgramRun result =
            quelm::testing::runQuelmPayroll(arguments, options);
        output = result.out;
        errors = result.err;
        return result.exitCode;
    }
    // Uses EXPECT rather than ASSERT so the parsed object is still returned on failure. Output
    // that is not JSON parses to an empty object, so the caller's value checks then fail instead
    // of crashing.
    QJsonObject periodsJson(const QStringList& options) {
        EXPECT_EQ(run(QStringList{QStringLiteral("periods"), QStringLiteral("--data"), folder(),
                                  QStringLiteral("--json")} +
                      options),
                  0)
            << errors.toStdString();
        return QJsonDocument::fromJson(output.toUtf8()).object();
    }
    // Adds the rows with keys 5, 2, 8 and 9 in that order, so a test can see that the program
    // follows key order, not insertion order. Group 2 is monthly with period end 5. Group 5 is
    // weekly from Friday 2021-04-02. Group 8 has kind 9, which has no periods. Group 9 has kind 3
    // with day 9, which is out of range. Group 3 gets no row, so it falls back to the defaults.
    void makeGroups() {
        makeTable(
            QStringLiteral("groupdt"), groupDetailDefinition(),
            {groupDetailRow(5, {{QStringLiteral("PayPeriodType"), 0},
                                {QStringLiteral("PayStartDate"), QStringLiteral("2021-04-02")}}),
             groupDetailRow(2, {{QStringLiteral("PayPeriodType"), 2},
                                {QStringLiteral("PeriodEnd"), 5},
                                {QStringLiteral("PayStartDate"), QStringLiteral("2020-04-06")}}),
             groupDetailRow(8, {{QStringLiteral("PayPeriodType"), 9}}),
             groupDetailRow(9, {{QStringLiteral("PayPeriodType"), 3},
                                {QStringLiteral("PeriodEnd"), 9},
                                {QStringLiteral("PayStartDate"), QStringLiteral("2020-03-28")}})});
    }

    // Standard output of the latest run; empty when a refused command printed nothing.
    QString output;
    // Standard error of the latest run, compared whole or by prefix in the tests.
    QString errors;
};

// Builds the JSON object expected for one period, with both dates as ISO strings.
QJsonObject period(int number, const char* first, const char* last) {
    return {{QStringLiteral("number"), number},
            {QStringLiteral("first"), QLatin1String(first)},
            {QStringLiteral("last"), QLatin1String(last)}};
}

// Without --group, the command reports on the first group in key order. --year 2021 puts the pay
// year on the start date's day and month, 6 April.
TEST_F(ExportCommandsTest, PeriodsOfTheFirstGroupForAPayrollYear) {
    makeGroups();
    const QJsonObject report = periodsJson({QStringLiteral("--year"), QStringLiteral("2021")});
    // Group 2 comes first in the table's key order.
    EXPECT_EQ(report.value(QStringLiteral("group")).toInt(), 2);
    EXPECT_EQ(report.value(QStringLiteral("kind")).toInt(), 2);
    EXPECT_EQ(report.value(QStringLiteral("period_end")).toInt(), 5);
    EXPECT_EQ(report.value(QStringLiteral("pay_year_start")).toString(),
              QLatin1String("2021-04-06"));
    // period_count is reported as 52 for this monthly group, while max_period and the list stop at
    // 12.
    EXPECT_EQ(report.value(QStringLiteral("period_count")).toInt(), 52);
    EXPECT_EQ(report.value(QStringLiteral("max_period")).toInt(), 12);
    const QJsonArray periods = report.value(QStringLiteral("periods")).toArray();
    ASSERT_EQ(periods.size(), 12);
    // Each monthly period runs from the 6th to the 5th of the next month. So period 12 ends on
    // 2022-04-05, the day before the next pay year starts.
    EXPECT_EQ(periods.first().toObject(), period(1, "2021-04-06", "2021-05-05"));
    EXPECT_EQ(periods.last().toObject(), period(12, "2022-03-06", "2022-04-05"));
}

// --date picks the pay year that holds the date: 2023-06-14 lies in the weekly year starting
// Friday 2023-03-31. Period 53 starts 52 × 7 = 364 days later, on 2024-03-29, and ends seven days
// on, on 2024-04-04.
TEST_F(ExportCommandsTest, AWeeklyGroupsLongYearHas53Periods) {
    makeGroups();
    const QJsonObject report =
        periodsJson({QStringLiteral("--group"), QStringLiteral("5"), QStringLiteral("--date"),
                     QStringLiteral("2023-06-14")});
    EXPECT_EQ(report.value(QStringLiteral("pay_year_start")).toString(),
              QLatin1String("2023-03-31"));
    EXPECT_EQ(report.value(QStringLiteral("period_count")).toInt(), 53);
    EXPECT_EQ(report.value(QStringLiteral("max_period")).toInt(), 53);
    const QJsonArray periods = report.value(QStringLiteral("periods")).toArray();
    ASSERT_EQ(periods.size(), 53);
    EXPECT_EQ(periods.last().toObject(), period(53, "2024-03-29", "2024-04-04"));
}

TEST_F(ExportCommandsTest, AGroupWithoutARecordUsesTheDefaultsAndAKindWithoutPeriodsListsNone) {
    makeGroups();
    // Weekly from Saturday 30 December 1899: the Saturday nearest 30 December 2020.
    QJsonObject report = periodsJson({QStringLiteral("--group"), QStringLiteral("3"),
                                      QStringLiteral("--year"), QStringLiteral("2021")});
    // Kind 0 and period end 20 are the values a group without a record is given.
    EXPECT_EQ(report.value(QStringLiteral("kind")).toInt(), 0);
    EXPECT_EQ(report.value(QStringLiteral("period_end")).toInt(), 20);
    EXPECT_EQ(report.value(QStringLiteral("pay_year_start")).toString(),
              QLatin1String("2021-01-02"));
    EXPECT_EQ(report.value(QStringLiteral("periods")).toArray().size(), 52);

    // Neither --year nor --date is given. A kind with no periods reports a null max_period and an
    // empty list rather than failing.
    report = periodsJson({QStringLiteral("--group"), QStringLiteral("8")});
    EXPECT_EQ(report.value(QStringLiteral("kind")).toInt(), 9);
    EXPECT_TRUE(report.value(QStringLiteral("max_period")).isNull());
    EXPECT_EQ(report.value(QStringLiteral("periods")).toArray(), QJsonArray());
}

// The text form gives a header of three lines, then one line per period. Only the first and last
// periods are checked.
TEST_F(ExportCommandsTest, PeriodsAsText) {
    makeGroups();
    ASSERT_EQ(run({QStringLiteral("periods"), QStringLiteral("--data"), folder(),
                   QStringLiteral("--group"), QStringLiteral("2"), QStringLiteral("--date"),
                   QStringLiteral("2021-06-14")}),
              0)
        << errors.toStdString();
    // Monthly (on Date) is the wording printed for group 2's kind 2.
    EXPECT_TRUE(
        output.startsWith(QLatin1String("group 2: Monthly (on Date), period end 5\n"
                                        "pay year from 2021-04-06, period count 52\n"
                                        "highest period: 12\n"
                                        "period 1: 2021-04-06 to 2021-05-05\n")))
        << output.toStdString();
    EXPECT_TRUE(output.endsWith(QLatin1String("period 12: 2022-03-06 to 2022-04-05\n")));
}

// With no group table, the error names the missing groupdt.db file.
TEST_F(ExportCommandsTest, PeriodsStopsWithAClearErrorForABadFolderOrTable) {
    EXPECT_EQ(run({QStringLiteral("periods"), QStringLiteral("--data"), folder()}), 2);
    EXPECT_TRUE(errors.startsWith(QLatin1String("error: ")));
    EXPECT_TRUE(errors.contains(QLatin1String("groupdt.db"))) << errors.toStdString();

    // A table that has the extra field AdjWot is refused naming that field. Nothing reaches
    // standard output.
    makeTable(QStringLiteral("groupdt"), groupDetailDefinition({QStringLiteral("AdjWot")}),
              {groupDetailRow(1, {}, {QStringLiteral("AdjWot")})});
    EXPECT_EQ(run({QStringLiteral("periods"), QStringLiteral("--data"), folder()}), 2);
    EXPECT_TRUE(errors.startsWith(QLatin1String("error: ")));
    EXPECT_TRUE(errors.contains(QLatin1String("AdjWot"))) << errors.toStdString();
    EXPECT_TRUE(output.isEmpty());

    // Each of these is a usage error: --data without a folder, a --group that is not a number, and
    // --year given together with --date.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("--data")},
          QStringList{QStringLiteral("--group"), QStringLiteral("x")},
          QStringList{QStringLiteral("--data"), folder(), QStringLiteral("--year"),
                      QStringLiteral("2021"), QStringLiteral("--date"),
                      QStringLiteral("2021-01-01")}}) {
        EXPECT_EQ(run(QStringList{QStringLiteral("periods")} + wrong), 2)
            << wrong.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String("usage: quelm-payroll periods")));
    }
}

TEST_F(ExportCommandsTest, RatesAreShownAndSetAsTheDialogDoes) {
    // Without quelm.ini, show reports the codes 1 to 6, no unreadable codes and zero hours off.
    ASSERT_EQ(run({QStringLiteral("rates"), QStringLiteral("show"), QStringLiteral("--json")}), 0);
    EXPECT_EQ(
        QJsonDocument::fromJson(output.toUtf8()).object(),
        QJsonObject({{QStringLiteral("codes"),
                      QJsonArray({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                  QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")})},
                     {QStringLiteral("not_rate_numbers"), QJsonArray()},
                     {QStringLiteral("zero_hours"), false}}));

    // Rates not named keep their current codes, and the code 07 is stored as given, leading zero
    // included.
    ASSERT_EQ(run({QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("--rate"),
                   QStringLiteral("2=12"), QStringLiteral("--rate"), QStringLiteral("6=07"),
                   QStringLiteral("--zero-hours"), QStringLiteral("on")}),
              0)
        << errors.toStdString();
    const QByteArray written = readFile(path(QStringLiteral("windows/quelm.ini")));
    // The file is written as section [Sage] with CRLF line ends, all six rates and ZeroHrs=1 for
    // on.
    EXPECT_EQ(written, QByteArray("[Sage]\r\nRate1=1\r\nRate2=12\r\nRate3=3\r\nRate4=4\r\n"
                                  "Rate5=5\r\nRate6=07\r\nZeroHrs=1\r\n"));
    ASSERT_EQ(run({QStringLiteral("rates"), QStringLiteral("show")}), 0);
    EXPECT_EQ(output, QLatin1String("Quelm rate 1: 1\nQuelm rate 2: 12\nQuelm rate 3: 3\n"
                                    "Quelm rate 4: 4\nQuelm rate 5: 5\nQuelm rate 6: 07\n"
                                    "output zero hours: on\n"));

    // Refused values: rate numbers 0 and 7 fall outside 1 to 6, "x" has no equals sign and "2" has
    // no code.
    for (const char* wrong : {"0=1", "7=1", "x", "2"}) {
        EXPECT_EQ(run({QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("--rate"),
                       QLatin1String(wrong)}),
                  2)
            << wrong;
        EXPECT_TRUE(errors.startsWith(QLatin1String("error: rates: --rate takes N=CODE")));
    }
    // --zero-hours takes on but not yes.
    EXPECT_EQ(run({QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("--zero-hours"),
                   QStringLiteral("yes")}),
              2);
    // None of the refused runs since the successful set changed the file, byte for byte.
    EXPECT_EQ(readFile(path(QStringLiteral("windows/quelm.ini"))), written);
}

// Every option is checked before the file is touched; a code the link cannot read as a rate
// number, or one that would split its record, is refused naming the rate.
TEST_F(ExportCommandsTest, RatesSetRefusesACodeTheLinkCannotReadAndWritesNothing) {
    // Starts from a file with only Rate1, so any write would show up as a change.
    const QByteArray before = "[Sage]\r\nRate1=4\r\n";
    writeFile(QStringLiteral("windows/quelm.ini"), before);
    struct Case {
        QStringList rates;
        const char* error;
    };
    // A valid rate in the same run does not save the file. Case 2 shows that a code holding a line
    // break gets the same message as a comma. Each expected text only needs to appear within the
    // error output.
    const Case cases[] = {
        {{"1=Z", "2=1\n"}, "error: rates: the payroll code of Quelm rate 1 must be a rate number"},
        {{"1=2", "2=1\n"}, "error: rates: The payroll rate code of Quelm rate 2 holds a comma"},
        {{"1=1,"}, "error: rates: The payroll rate code of Quelm rate 1 holds a comma"},
        {{"3=123"},
         "of Quelm rate 3 must be a rate number of 1 or 2 digits, which the link can "
         "read, not '123'"},
        {{"4="}, "of Quelm rate 4 must be a rate number"},
        {{"5=A1"}, "of Quelm rate 5 must be a rate number"},
    };
    for (const Case& c : cases) {
        QStringList arguments{QStringLiteral("rates"), QStringLiteral("set")};
        for (const QString& rate : c.rates) {
            arguments << QStringLiteral("--rate") << rate;
        }
        // Every case must exit 2 and leave the file as it was.
        EXPECT_EQ(run(arguments), 2) << c.error;
        EXPECT_TRUE(errors.contains(QLatin1String(c.error))) << errors.toStdString();
        EXPECT_EQ(readFile(path(QStringLiteral("windows/quelm.ini"))), before) << c.error;
    }
}

// Show still exits 0 for unreadable stored codes: it marks A and the empty code, and rates that
// are not stored show their defaults.
TEST_F(ExportCommandsTest, RatesShowMarksAStoredCodeTheLinkCannotRead) {
    writeFile(QStringLiteral("windows/quelm.ini"), "[Sage]\r\nRate2=A\r\nRate5=\r\n");
    ASSERT_EQ(run({QStringLiteral("rates"), QStringLiteral("show")}), 0);
    EXPECT_EQ(output, QLatin1String("Quelm rate 1: 1\n"
                                    "Quelm rate 2: A  (not a rate number the link can read)\n"
                                    "Quelm rate 3: 3\nQuelm rate 4: 4\n"
                                    "Quelm rate 5:   (not a rate number the link can read)\n"
                                    "Quelm rate 6: 6\noutput zero hours: off\n"));
    ASSERT_EQ(run({QStringLiteral("rates"), QStringLiteral("show"), QStringLiteral("--json")}), 0);
    EXPECT_EQ(QJsonDocument::fromJson(output.toUtf8())
                  .object()
                  .value(QStringLiteral("not_rate_numbers"))
                  .toArray(),
              (QJsonArray{2, 5}));
}

// Both DD/MM/YYYY and ISO forms give the same date. 20 May 2021 falls in group 2's period 2, which
// runs from 6 May to 5 June.
TEST_F(ExportCommandsTest, PeriodsTakesTheDateInEitherFormAndMarksItsPeriod) {
    makeGroups();
    for (const char* date : {"20/05/2021", "2021-05-20"}) {
        const QJsonObject report = periodsJson({QStringLiteral("--group"), QStringLiteral("2"),
                                                QStringLiteral("--date"), QLatin1String(date)});
        EXPECT_EQ(report.value(QStringLiteral("date")).toString(), QLatin1String("2021-05-20"));
        EXPECT_EQ(report.value(QStringLiteral("holding_period")).toInt(), 2) << date;
    }
    // 06/05/2021 is read day first, as 6 May, which is the first day of period 2. Exactly one line
    // carries the holds mark.
    ASSERT_EQ(run({QStringLiteral("periods"), QStringLiteral("--data"), folder(),
                   QStringLiteral("--group"), QStringLiteral("2"), QStringLiteral("--date"),
                   QStringLiteral("06/05/2021")}),
              0);
    EXPECT_TRUE(
        output.contains(QLatin1String("period 1: 2021-04-06 to 2021-05-05\n"
                                      "period 2: 2021-05-06 to 2021-06-05 (holds 2021-05-06)\n")))
        << output.toStdString();
    EXPECT_EQ(output.count(QLatin1String("(holds")), 1);
    // A year's periods hold no date of their own.
    EXPECT_TRUE(periodsJson({QStringLiteral("--group"), QStringLiteral("2")})
                    .value(QStringLiteral("holding_period"))
                    .isNull());
    // Year-first dates with slashes match neither accepted form.
    EXPECT_EQ(run({QStringLiteral("periods"), QStringLiteral("--data"), folder(),
                   QStringLiteral("--date"), QStringLiteral("2021/05/20")}),
              2);
    EXPECT_TRUE(errors.contains(
        QLatin1String("--date needs a date as DD/MM/YYYY or YYYY-MM-DD, not '2021/05/20'")))
        << errors.toStdString();
}

// Group 9 is paid on a last day, and its day 9 falls outside 1 to 7. The whole error message is
// checked, and nothing is printed to standard output.
TEST_F(ExportCommandsTest, PeriodsRefusesALastDayGroupWhoseDayIsNoWeekday) {
    makeGroups();
    EXPECT_EQ(run({QStringLiteral("periods"), QStringLiteral("--data"), folder(),
                   QStringLiteral("--group"), QStringLiteral("9")}),
              2);
    EXPECT_EQ(errors, QLatin1String("error: group 9 is paid Monthly (LastDay), but its day "
                                    "(PeriodEnd) 9 is not a weekday 1 (Monday) to 7 (Sunday); "
                                    "correct the group in Quelm\n"));
    EXPECT_TRUE(output.isEmpty());
}

// Without a display the windowing layer would end the program at once: the command says what is
// missing instead, and a folder that does not exist is named before any window opens.
TEST_F(ExportCommandsTest, GuiSaysWhatIsMissingBeforeAnyWindow) {
    // Removing these three variables leaves no display setting at all.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        environment.remove(QLatin1String(name));
    }
    const QStringList gui{QStringLiteral("gui"), QStringLiteral("--data"), folder()};
    EXPECT_EQ(run(gui, {.environment = environment}), 2);
    EXPECT_EQ(errors, QLatin1String("error: gui needs a display, and DISPLAY is not set\n"));

    // :917 is a display number where no X server runs in the test environment.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":917"));
    EXPECT_EQ(run(gui, {.environment = environment}), 2);
    EXPECT_EQ(errors,
              QLatin1String("error: gui needs a display, and no X server runs on DISPLAY :917\n"));

    // The offscreen platform passes the display check, so the next check, whether the folder
    // exists, is reached and names the full path.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString missing = path(QStringLiteral("missing"));
    EXPECT_EQ(run({QStringLiteral("gui"), QStringLiteral("--data"), missing},
                  {.environment = environment}),
              2);
    EXPECT_EQ(errors, QStringLiteral("error: the data folder '%1' does not exist\n").arg(missing));
    EXPECT_TRUE(output.isEmpty());
}

// An alias of the alias file is no folder, and gui takes it for --data as DoPayroll does: the
// command goes on to the display, where a folder of that name would be missing.
TEST_F(ExportCommandsTest, GuiTakesAnAliasForData) {
    // The alias file defines the section QSRV, so --data qsrv is not refused as a missing folder.
    // The run stops at the display check instead.
    writeFile(QStringLiteral("windows/QUELMDB.INI"),
              "[QSRV]\nDBTYPE=MYSQL\nSocket=/nowhere/mysqld.sock\nDatabase=quelm\nUser=quelm\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        environment.remove(QLatin1String(name));
    }
    EXPECT_EQ(run({QStringLiteral("gui"), QStringLiteral("--data"), QStringLiteral("qsrv")},
                  {.environment = environment}),
              2);
    EXPECT_EQ(errors, QLatin1String("error: gui needs a display, and DISPLAY is not set\n"));
}

// A menu entry names no folder: the command opens the one quelm.ini names, and without it says
// where to name one. Either dialog is asked for, never both.
TEST_F(ExportCommandsTest, GuiWithoutDataOpensTheFolderQuelmIniNames) {
    // The offscreen platform keeps the display check out of the way, so only the folder lookup is
    // tested.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QStringList gui{QStringLiteral("gui")};
    // With no --data and no quelm.ini, the error says both places where a folder can be named.
    EXPECT_EQ(run(gui, {.environment = environment}), 2);
    EXPECT_EQ(errors, QLatin1String("error: gui needs --data DIR, or the Quelm data folder as "
                                    "DBPath in section [DatabaseEngine] of quelm.ini\n"));

    const QString missing = path(QStringLiteral("missing"));
    // The path goes through QFile::encodeName, so the file holds it in the local 8-bit file name
    // encoding.
    writeFile(QStringLiteral("windows/quelm.ini"),
              "[DatabaseEngine]\r\nDBPath=" + QFile::encodeName(missing) + "\r\n");
    EXPECT_EQ(run(gui, {.environment = environment}), 2);
    EXPECT_EQ(errors, QStringLiteral("error: the data folder '%1' does not exist\n").arg(missing));

    // --link-setup cannot be combined with --data; the refusal is the first line of standard
    // error.
    EXPECT_EQ(run({QStringLiteral("gui"), QStringLiteral("--link-setup"), QStringLiteral("--data"),
                   folder()},
                  {.environment = environment}),
              2);
    EXPECT_TRUE(errors.startsWith(QLatin1String("error: gui: --link-setup takes no --data\n")))
        << errors.toStdString();
    EXPECT_TRUE(output.isEmpty());
}

// Started from a menu nobody reads standard error: where a box can be seen (here the console
// messages that stand in for boxes), the failure is a box, said once, pointing to doctor.
TEST_F(ExportCommandsTest, GuiFromTheMenuShowsItsFailureInABox) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // QUELM_MESSAGES=console turns the message boxes into console messages the test can read. The
    // single error line ends with the pointer to doctor after two spaces.
    environment.insert(QStringLiteral("QUELM_MESSAGES"), QStringLiteral("console"));
    EXPECT_EQ(run({QStringLiteral("gui")}, {.environment = environment}), 2);
    EXPECT_EQ(errors, QLatin1String("error: gui needs --data DIR, or the Quelm data folder as "
                                    "DBPath in section [DatabaseEngine] of quelm.ini  In a "
                                    "terminal, quelm-payroll doctor checks the whole set-up.\n"));
    EXPECT_TRUE(output.isEmpty());
}

}  // namespace
}  // namespace quelm::exporting
