/*
 * Runs the built quelm-payroll export command as a child process against the fixture's data folder
 * and checks its exit code, its standard output, its error text and the files it leaves. The
 * fixture adds a group table whose group 1 is paid per day and whose group 2 uses weekly rates.
 * Most tests go through runExport, which fixes the data folder and the 3 to 16 April 2024 range
 * and adds each test's own options. Refusals are expected to exit with 2, print nothing on
 * standard output and write no payroll file.
 */
#include "tests/export/export_fixture.h"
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

// quelm-payroll export run as a user would, with this test's Windows folder for the ini files;
// group 1 is paid per day, group 2 re-banded weekly.
class ExportCommandTest : public ExportTest {
protected:
    // Group 1 keeps the table's defaults; group 2 turns on weekly rates, rate type 1 and weekends.
    void SetUp() override {
        ExportTest::SetUp();
        makeGroupTable({{{QStringLiteral("GroupNo"), 1}},
                        {{QStringLiteral("GroupNo"), 2},
                         {QStringLiteral("UseWklyRates"), 1},
                         {QStringLiteral("WklyRateType"), 1},
                         {QStringLiteral("IncWeekend"), 1}}});
    }

    // Dates are given day first; tests that need other dates call runQuelmPayroll directly.
    ProgramRun runExport(const QStringList& extra) {
        const QStringList arguments = words({"export", "--data"}) + QStringList{folder()} +
                                      words({"--from", "03/04/2024", "--to", "16/04/2024"});
        return runQuelmPayroll(arguments + extra);
    }
};

// Without --groups every group in the table is exported, and without --out the file lands in the
// data folder.
TEST_F(ExportCommandTest, ExportsEveryGroupOfTheTableIntoTheDataFolderByDefault) {
    // --json puts the summary on standard output as one object.
    const ProgramRun result = runExport(words({"--json", "--no-link"}));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString file = folder() + QStringLiteral("/APAY.TXT");
    const QJsonObject printed = QJsonDocument::fromJson(result.out.toUtf8()).object();
    // The total is the sum of the per-code hours: 115.83 + 18.0 + 7.5 + 37.33 + 10.0 = 188.66.
    EXPECT_EQ(printed,
              (QJsonObject{{QStringLiteral("file"), file},
                           {QStringLiteral("period"), QJsonValue::Null},
                           {QStringLiteral("kind"), QJsonValue::Null},
                           {QStringLiteral("month_day"), QJsonValue::Null},
                           {QStringLiteral("dates_given"), true},
                           // As the file's hours fields hold them.
                           {QStringLiteral("hours"), 188.66},
                           {QStringLiteral("hours_by_code"),
                            QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("1")},
                                                   {QStringLiteral("hours"), 115.83}},
                                       QJsonObject{{QStringLiteral("code"), QStringLiteral("2")},
                                                   {QStringLiteral("hours"), 18.0}},
                                       QJsonObject{{QStringLiteral("code"), QStringLiteral("3")},
                                                   {QStringLiteral("hours"), 7.5}},
                                       QJsonObject{{QStringLiteral("code"), QStringLiteral("4")},
                                                   {QStringLiteral("hours"), 37.33}},
                                       QJsonObject{{QStringLiteral("code"), QStringLiteral("6")},
                                                   {QStringLiteral("hours"), 10.0}}}},
                           {QStringLiteral("employees"), 6},
                           {QStringLiteral("records"), 9},
                           {QStringLiteral("from"), QStringLiteral("2024-04-03")},
                           {QStringLiteral("to"), QStringLiteral("2024-04-16")},
                           {QStringLiteral("groups"), QJsonArray{1, 2}}}));
    // Employees in table order: group 1's, W1 of group 2, then group 1's NODAYS.
    EXPECT_EQ(readFile(file),
              expectedFile(QStringLiteral("daily.txt")) + "W1,1,098.00\r\nW1,2,014.00\r\n");
    // The information line goes to standard error, which keeps standard output free for the
    // summary.
    EXPECT_TRUE(result.err.contains(QStringLiteral("information: Payroll Export File Created")))
        << result.err.toStdString();
}

// The ini's Payroll section gives the identifier behind the file name and the folder it goes to,
// and its Sage section gives the code written for rate 1.
TEST_F(ExportCommandTest, TakesTheIdentifierFolderAndRatesFromTheIniFiles) {
    writeFile(QStringLiteral("windows/QUELM.INI"),
              "[Payroll]\r\nID=bee\r\nDir=" + QFile::encodeName(path(QStringLiteral("out"))) +
                  "\r\n\r\n[Sage]\r\nRate1=123\r\n");
    const ProgramRun result = runExport(words({"--groups", "2", "--no-link"}));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The file's path is printed first, on its own line.
    EXPECT_TRUE(result.out.startsWith(path(QStringLiteral("out/BPAY.TXT")) + QLatin1Char('\n')));
    // The plain summary's total is the sum of its codes: 98.00 + 14.00 = 112.00 hours.
    EXPECT_TRUE(
        result.out.endsWith(QLatin1String("\n1 employee, 2 records, 112.00 hours (12 "
                                          "98.00, 2 14.00)\n")))
        << result.out.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("out/BPAY.TXT"))), "W1,12,098.00\r\nW1,2,014.00\r\n");
}

// --company gives 7PAY.TXT in place of the ini's ID, and --out wins over the ini's folder, which
// does not exist.
TEST_F(ExportCommandTest, OptionsOverTheIniFile) {
    writeFile(QStringLiteral("windows/QUELM.INI"), "[Payroll]\r\nID=B\r\nDir=/nowhere\r\n");
    const ProgramRun result =
        runExport(words({"--groups", "2", "--company", "7", "--no-link", "--out"}) +
                  QStringList{path(QStringLiteral("out"))});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("out/7PAY.TXT"))));
}

// The name becomes the test's suffix, the arguments are added after the fixed ones, and the error
// must appear somewhere in standard error.
struct FailureCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* error;
};

class ExportCommandFailureTest : public ExportCommandTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

// ROOT in an argument is replaced with the test's root folder, so the missing folder path is
// absolute.
TEST_P(ExportCommandFailureTest, StopsWithTheSystemsTextAndWritesNothing) {
    QStringList arguments = words(GetParam().arguments);
    arguments.replaceInStrings(QStringLiteral("ROOT"), root());
    const ProgramRun result = runExport(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QLatin1String(GetParam().error))) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/APAY.TXT")));
}

// The name generator gives each failure a readable test name taken from its name field.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExportCommandFailureTest,
    ::testing::Values(
        FailureCase{"UnknownGroup",
                    {"--groups", "2,77"},
                    "error: group 77 does not exist (groups: 1, 2)\n"},
        FailureCase{"BadDate", {"--to", "2024-02-30"}, "--to needs a date as DD/MM/YYYY or"},
        FailureCase{"MissingFolder",
                    {"--out", "ROOT/missing"},
                    "/missing does not exist; make it (mkdir -p "},
        FailureCase{"BadCompany", {"--company", "#"}, "error: Invalid Company Identifier"},
        FailureCase{"BadGroup", {"--groups", "1,x"}, "error: 'x' is not a group number"},
        FailureCase{"EmptyGroups", {"--groups", ""}, "--groups needs at least one group number"}),
    [](const ::testing::TestParamInfo<FailureCase>& testCase) { return testCase.param.name; });

// A range that ends before it begins would export hours for some groups and none for others.
TEST_F(ExportCommandTest, AFromDateLaterThanTheToDateIsRefused) {
    // Calls runQuelmPayroll directly because runExport's own dates would clash with the ones under
    // test.
    const ProgramRun result =
        runQuelmPayroll(words({"export", "--data"}) + QStringList{folder()} +
                        words({"--from", "08/04/2024", "--to", "07/04/2024", "--no-link"}));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(
        result.err.contains(QLatin1String("--from 08/04/2024 is later than --to 07/04/2024")))
        << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/APAY.TXT")));
}

// A comma inside an employee number would add fields to its comma-separated record, so the export
// is refused and names both the number and its reference.
TEST_F(ExportCommandTest, AnEmployeeNumberThatWouldSplitItsRecordStopsTheExport) {
    execute(QStringLiteral("emdetail.db"),
            QStringLiteral("UPDATE emdetail SET EmployeeNo = '1001,2,99' WHERE EmployeeRef = 30"));
    const ProgramRun result = runExport(words({"--no-link"}));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(
        QStringLiteral("error: The payroll export file cannot carry these employee numbers: "
                       "Employee number '1001,2,99' (reference 30) holds a comma, a carriage "
                       "return or a line feed. Correct them in Quelm and export again. Nothing "
                       "was written.\n")))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/APAY.TXT")));
}

// The error names the group table's exception and its file.
TEST_F(ExportCommandTest, AMissingGroupTableIsNamed) {
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("data/groupdt.db"))));
    const ProgramRun result = runExport({});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("error: Payroll GroupDT/NM DB Exception: ")))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("groupdt.db"))) << result.err.toStdString();
}

// The session knows every alias, so a faulty alias file stops a folder's export too, before
// anything is written, and the password it holds is never shown.
TEST_F(ExportCommandTest, AFaultyAliasFileStopsTheExportNamingItsLine) {
    writeFile(QStringLiteral("windows/QUELMDB.INI"), "[QSRV]\r\nPassword=hunter2\r\n");
    const ProgramRun result = runExport(words({"--no-link"}));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("error: The alias file %1, line 2: ")
                                          .arg(path(QStringLiteral("windows/QUELMDB.INI")))))
        << result.err.toStdString();
    EXPECT_FALSE(result.err.contains(QLatin1String("hunter2")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/APAY.TXT")));
}

// A server that cannot give the export its tables stops it before anything is written: the
// error names the alias, the server and the first table read, and no file is begun. A server that
// does not answer needs no server; the others use the test server.
TEST_F(ExportCommandTest, AnAliasWhoseServerCannotServeStopsTheExport) {
    // Empty when no test server is available; the cases that need one are then skipped.
    const auto login = quelm::testing::testServerLogin();
    const QString noServer = path(QStringLiteral("no-server.sock"));
    const QString wrongPassword = writeFile(QStringLiteral("wrong.pw"), "not-the-password\n");
    // The wrong password file is readable and writable by its owner alone.
    ASSERT_TRUE(QFile::setPermissions(wrongPassword, QFile::ReadOwner | QFile::WriteOwner));
    const struct {
        const char* fault;
        bool needsServer;
        QString socket;
        QString passwordFile;
        QString database;  // information_schema: a database without the export's tables
        const char* says;
    } cases[] = {
        {"server down", false, noServer, QString(), QStringLiteral("quelm"), "cannot connect"},
        {"login refused", true, login ? login->socket : QString(), wrongPassword,
         QStringLiteral("quelm"), "Access denied"},
        {"missing table", true, login ? login->socket : QString(),
         login ? login->passwordFile : QString(), QStringLiteral("information_schema"),
         "does not exist"},
    };
    for (const auto& c : cases) {
        if (c.needsServer && !login) {
            continue;
        }
        SCOPED_TRACE(c.fault);
        // Builds an alias for the case's socket with the quelm_test user and the case's password
        // file.
        quelm::testing::TestServerLogin alias{c.socket, QStringLiteral("quelm_test"),
                                              c.passwordFile};
        QByteArray section =
            quelm::testing::aliasSection(QStringLiteral("QSRV"), alias, c.database);
        // The server-down case has no password file, so its empty PasswordFile line is dropped
        // from the section.
        if (c.passwordFile.isEmpty()) {
            section.replace("PasswordFile=\n", "");
        }
        writeFile(QStringLiteral("windows/QUELMDB.INI"), section);
        const QString out = path(QStringLiteral("out"));
        // The out folder exists before the run, so an empty folder afterwards shows that no file
        // was begun.
        ASSERT_TRUE(QDir().mkpath(out));
        const ProgramRun result =
            runQuelmPayroll(words({"export", "--data", "QSRV", "--from", "03/04/2024", "--to",
                                   "16/04/2024", "--no-link", "--out"}) +
                            QStringList{out});
        EXPECT_EQ(result.exitCode, 2);
        // The error must name the alias, the socket, the first table read and the case's own
        // reason.
        for (const QString& named : {QStringLiteral("QSRV"), c.socket, QStringLiteral("groupdt"),
                                     QString::fromLatin1(c.says)}) {
            EXPECT_TRUE(result.err.contains(named)) << result.err.toStdString();
        }
        EXPECT_FALSE(result.err.contains(QLatin1String("not-the-password")));
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(QDir(out).isEmpty());
    }
    // Skipping comes after the loop, so the case that needs no server still ran before the skip is
    // reported.
    if (!login) {
        GTEST_SKIP() << "no test server: only the server that does not answer was tried";
    }
}

// One date in ISO form and one day first; the JSON gives both back in ISO form.
TEST_F(ExportCommandTest, DatesAreTakenInEitherForm) {
    const ProgramRun result = runQuelmPayroll(
        words({"export", "--data"}) + QStringList{folder()} +
        words({"--from", "2024-04-03", "--to", "16/04/2024", "--json", "--no-link"}));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject printed = QJsonDocument::fromJson(result.out.toUtf8()).object();
    EXPECT_EQ(printed.value(QStringLiteral("from")).toString(), QLatin1String("2024-04-03"));
    EXPECT_EQ(printed.value(QStringLiteral("to")).toString(), QLatin1String("2024-04-16"));
}

// Nothing is read past the group table: an asked group that is not there is named with those
// that are.
TEST_F(ExportCommandTest, AGroupNotInTheTableIsRefusedBeforeAnythingIsRead) {
    // The employee tables are removed, so any read past the group table would end in another
    // error.
    const QDir data(folder());
    for (const QString& file : data.entryList({QStringLiteral("emdetail*")})) {
        ASSERT_TRUE(QFile::remove(data.filePath(file)));
    }
    ProgramRun result = runExport(words({"--groups", "77"}));
    EXPECT_EQ(result.exitCode, 2);
    // The refusal lists the groups the table does hold.
    EXPECT_EQ(result.err, QLatin1String("error: group 77 does not exist (groups: 1, 2)\n"));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("data/groupdt.db"))));
    // With an empty group table the list reads "none".
    makeGroupTable({});
    result = runExport(words({"--groups", "77"}));
    EXPECT_EQ(result.err, QLatin1String("error: group 77 does not exist (groups: none)\n"));
}

// A rate code of "1," holds a comma, which would split each record that carries it.
TEST_F(ExportCommandTest, ARateCodeThatWouldSplitItsRecordStopsTheExport) {
    writeFile(QStringLiteral("windows/quelm.ini"), "[Sage]\r\nRate2=1,\r\n");
    const ProgramRun result = runExport(words({"--no-link"}));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, QLatin1String("error: The payroll rate code of Quelm rate 2 holds a "
                                        "comma, carriage return or line feed, which would split "
                                        "its export record\n"));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/APAY.TXT")));
}

// Group 3 has pay period type 3 and a PeriodEnd of 0, outside the weekdays 1 to 7 its kind needs.
TEST_F(ExportCommandTest, ALastDayGroupWhoseDayIsNoWeekdayStopsTheExport) {
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("data/groupdt.db"))));
    makeGroupTable({{{QStringLiteral("GroupNo"), 1}},
                    {{QStringLiteral("GroupNo"), 3},
                     {QStringLiteral("PayPeriodType"), 3},
                     {QStringLiteral("PeriodEnd"), 0}}});
    // Refused both when every group is exported and when group 3 alone is asked for.
    for (const QStringList& extra : {QStringList(), words({"--groups", "3"})}) {
        const ProgramRun result = runExport(extra + words({"--no-link"}));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
                  QLatin1String("error: group 3 is paid Monthly (LastDay), but its day "
                                "(PeriodEnd) 0 is not a weekday 1 (Monday) to 7 (Sunday); "
                                "correct the group in Quelm\n"));
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/APAY.TXT")));
    }
    // Groups of other kinds are exported as before.
    EXPECT_EQ(runExport(words({"--groups", "1", "--no-link"})).exitCode, 0);
}

}  // namespace
}  // namespace quelm::exporting::testing
