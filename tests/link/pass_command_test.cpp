/*
 * Tests the quelm-payroll pass command by running the built program as a child process against
 * this test's registry and company store. Each test checks the exit code, stdout, stderr and any
 * saved error list: 0 when all lines post, 1 when some are refused, 2 when the run stops or the
 * usage is wrong. PassCommandTest adds three helpers: useStore points DBFile of the link settings
 * at a store, json renders a store so two states can be compared as strings, and
 * startPassUntilLine starts a pass and waits for a step message. InterruptedPassTest builds one
 * 100-employee company, copied to interrupted.mdb and whole.mdb, and a 400-line payment file. Its
 * tests kill, interrupt or race runs, then compare the store's JSON with that of uninterrupted
 * runs.
 */
#include "link/link_settings.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"
#include "tests/link/run_fixture.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <iostream>
#include <random>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace quelm::link::testing {
namespace {

using payroll::CompanyData;

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;
using quelm::testing::startBuiltProgram;

// quelm-payroll run as a user would, with this test's registry.
class PassCommandTest : public RunTest {
protected:
    // Starts a pass and returns once its step message for `line` is out.
    void startPassUntilLine(QProcess& process, const QString& file, const QByteArray& line) {
        // waitForReadyRead only waits on the current read channel, and the step messages arrive on
        // stderr, so the channel must be switched before waiting.
        process.setReadChannel(QProcess::StandardError);
        startBuiltProgram(process, "quelm-payroll", {"pass", file});
        QByteArray seen;
        // The trailing newline makes only the whole line match, so a longer line that merely
        // starts with `line` does not end the wait.
        const QByteArray wanted = "message: String Read from file " + line + "\n";
        while (!seen.contains(wanted)) {
            // Each wait is capped at 60 seconds, and the failure shows everything read so far.
            ASSERT_TRUE(process.waitForReadyRead(60000)) << seen.toStdString();
            // Output is accumulated because one message can arrive split across several reads.
            seen += process.readAllStandardError();
        }
    }

    // Writes DBFile under the link settings key of the CurrentUser hive, so the next run opens
    // `store` as its company.
    void useStore(const QString& store) {
        registry.writeString(Hive::CurrentUser, QString::fromLatin1(kLinkSettingsKey), "DBFile",
                             store);
    }

    // Tests compare these strings to prove a store stayed exactly as it was, or ended equal to
    // another.
    static std::string json(const QString& store) {
        return payroll::companyStoreJson(store).toStdString();
    }
};

// A line for a known employee and rate posts, so the exit is 0, stdout stays empty and stderr ends
// with the summary naming the file.
TEST_F(PassCommandTest, PostedWithoutRefusalsExitsZero) {
    writeFile("APAY.TXT", "123,1,5\r\n");
    const ProgramRun result = runQuelmPayroll({"pass", dataFile});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Connecting to Sage\nGetting Employees\nProcessing Employees\n"
              "pass: 1 line posted, 0 refused, " +
                  dataFile + "\n");
}

// Employee 999 is unknown and employee 77 has no rate 3, so two lines are refused. The reasons go
// to stdout with \n and to the saved list with \r\n, and the one good line still posts.
TEST_F(PassCommandTest, RefusedLinesGoToStdoutAndTheSavedListAndExitOne) {
    writeFile("APAY.TXT", "999,1,5\r\n123,1,5\r\n77,3,1\r\n");
    const ProgramRun result =
        runQuelmPayroll({"pass", dataFile, "--save-errors", path("SageErrors.txt")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "Unable to Find Employee 999\nRate 3 does not exists for Employee 77 - A Short\n");
    EXPECT_EQ(
        readFile(path("SageErrors.txt")),
        "Unable to Find Employee 999\r\nRate 3 does not exists for Employee 77 - A Short\r\n");
    EXPECT_TRUE(result.err.endsWith("pass: 1 line posted, 2 refused, " + dataFile + "\n"));
}

// With --json the whole result is one JSON object on stdout, and the human summary line is left
// off stderr.
TEST_F(PassCommandTest, JsonGivesTheSummaryAndTheRefusedLinesAsOneObject) {
    writeFile("APAY.TXT", "999,1,5\r\n123,1,5\r\n");
    const ProgramRun result = runQuelmPayroll({"pass", dataFile, "--json"});
    EXPECT_EQ(result.exitCode, 1);
    const QJsonObject summary = QJsonDocument::fromJson(result.out.toUtf8()).object();
    EXPECT_EQ(summary.value("file").toString(), dataFile);
    EXPECT_EQ(summary.value("posted").toInt(), 1);
    EXPECT_EQ(summary.value("refused").toInt(), 1);
    EXPECT_EQ(summary.value("refused_lines").toArray(), QJsonArray{"Unable to Find Employee 999"});
    EXPECT_EQ(summary.value("exit_status").toInt(), 1);
    EXPECT_FALSE(result.err.contains("pass: ")) << result.err.toStdString();
}

TEST_F(PassCommandTest, APaymentLineSetTwiceIsWarnedAboutAndStillPosted) {
    writeFile("APAY.TXT", "123,1,5\r\n77,1,2\r\n123,1,7\r\n");
    const QString warning =
        "Warning: line 3 sets rate 1 of employee 123 again after line 1; the "
        "payroll keeps line 3's hours";
    const ProgramRun listed =
        runQuelmPayroll({"pass", dataFile, "--save-errors", path("SageErrors.txt")});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, warning + "\n");
    EXPECT_EQ(readFile(path("SageErrors.txt")), (warning + "\r\n").toLatin1());
    EXPECT_TRUE(
        listed.err.endsWith("pass: 3 lines posted, 0 refused, 1 warning, " + dataFile + "\n"))
        << listed.err.toStdString();

    const ProgramRun json = runQuelmPayroll({"pass", dataFile, "--json"});
    const QJsonObject summary = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(summary.value("warnings").toArray(), QJsonArray{warning});
    EXPECT_EQ(summary.value("refused_lines").toArray(), QJsonArray{});
    EXPECT_EQ(summary.value("exit_status").toInt(), 0);
}

TEST_F(PassCommandTest, StoppedRunsSayWhereTheFaultIsAndHowFarTheCheckGot) {
    const QString badHours = writeFile("BAD.TXT", "123,1,5\r\n123,1,x\r\n123,1,7\r\n");
    const ProgramRun bad = runQuelmPayroll({"pass", badHours});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.startsWith("error: 'x' is not a valid floating point value\n  in " +
                                   badHours + ", line 2\n  1 of 3 lines checked, none posted\n"))
        << bad.err.toStdString();
    EXPECT_TRUE(bad.err.endsWith("pass: 0 lines posted, 0 refused, " + badHours + "\n"));

    writeFile("APAY.TXT", "123,1,5\r\n");
    // moved.mdb is never created, so DBFile names a missing database and the error points at the
    // hive holding that setting.
    useStore(path("moved.mdb"));
    const ProgramRun missing = runQuelmPayroll({"pass", dataFile});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.startsWith("error: Database not found\n  the database '" +
                                       path("moved.mdb") + "' is DBFile of the link settings in " +
                                       registry.hiveFile(Hive::CurrentUser) + "\n"))
        << missing.err.toStdString();
}

// The input file is missing, so the run stops with exit 2, and the saved list reads as empty.
TEST_F(PassCommandTest, AStoppedRunShowsItsBoxOnStderrAndExitsTwo) {
    const ProgramRun result =
        runQuelmPayroll({"pass", path("NONE.TXT"), "--save-errors", path("SageErrors.txt")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "error: Input file does not exist. " + path("NONE.TXT") +
                              "\npass: 0 lines posted, 0 refused, " + path("NONE.TXT") + "\n");
    EXPECT_EQ(readFile(path("SageErrors.txt")), "");
}

TEST_F(PassCommandTest, AWrongPasswordSaysSoAndPostsNothing) {
    writeFile("APAY.TXT", "123,1,5\r\n");
    // An empty Password setting makes the connection fail, and the unchanged store JSON shows
    // nothing was posted.
    writeSettings({{"Password", ""}});
    const std::string before = json(storePath());
    const ProgramRun result = runQuelmPayroll({"pass", dataFile});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(
        result.err.contains("\nerror: Unable to connect to Sage Username or Password is Incorrect "
                            "(Invalid clipboard format)\n"))
        << result.err.toStdString();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(json(storePath()), before);
}

TEST_F(PassCommandTest, StepMessagesArePrintedWithoutWaiting) {
    // Debug set to 1 turns on the "message:" step lines on stderr, and the last of them comes just
    // before the summary.
    writeSettings({{"Debug", "1"}});
    writeFile("APAY.TXT", "123,1,5\r\n");
    const ProgramRun result = runQuelmPayroll({"pass", dataFile});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains("message: String Read from file 123,1,5\n"));
    EXPECT_TRUE(
        result.err.endsWith("message: End of pass to payroll routine\n"
                            "pass: 1 line posted, 0 refused, " +
                            dataFile + "\n"));
}

TEST_F(PassCommandTest, WrongUsageExitsTwo) {
    // The cases are a missing file argument, an extra positional argument and --save-errors
    // without a value.
    EXPECT_EQ(runQuelmPayroll({"pass"}).exitCode, 2);
    EXPECT_EQ(runQuelmPayroll({"pass", "a", "b"}).exitCode, 2);
    EXPECT_EQ(runQuelmPayroll({"pass", "a", "--save-errors"}).exitCode, 2);
    // An empty name is not taken for "do not save".
    writeFile("APAY.TXT", "123,1,5\r\n");
    const std::string before = json(storePath());
    // The empty name is rejected before any posting, as the unchanged store JSON confirms.
    const ProgramRun empty = runQuelmPayroll({"pass", dataFile, "--save-errors", ""});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(empty.err.startsWith("error: pass: --save-errors needs a file name\n"))
        << empty.err.toStdString();
    EXPECT_EQ(json(storePath()), before);
}

// A hundred employees with three payment lines each, and 400 lines that post every line of each
// employee, the first hundred twice.
class InterruptedPassTest : public PassCommandTest {
protected:
    void SetUp() override {
        PassCommandTest::SetUp();
        CompanyData company;
        company.users = {{"MANAGER", "secret"}};
        QByteArray file;
        // Employees get ids 1 to 100 and works numbers E000 to E099, each with the same three
        // payment entries.
        for (int employee = 0; employee < 100; ++employee) {
            company.employees.push_back({employee + 1,
                                         worksNumber(employee),
                                         "Forename",
                                         "Surname",
                                         "F",
                                         {{10, 8.5, 9, 0}, {20, 12.75, 13, 0}, {30, 17, 18, 0}}});
        }
        for (int line = 0; line < 400; ++line) {
            file += worksNumber(line % 100) + "," + QByteArray::number(line / 100 % 3 + 1) + "," +
                    QByteArray::number(line * 0.25) + "\r\n";
        }
        payroll::createCompanyStore(path("interrupted.mdb"), company, false,
                                    quelm::testing::kTestHashIterations);
        // Both stores start identical, and initial keeps the JSON of that untouched company.
        QFile::copy(path("interrupted.mdb"), path("whole.mdb"));
        initial = json(path("whole.mdb"));
        writeFile("APAY.TXT", file);
    }

    // For example, 7 gives "E007" and 99 gives "E099".
    static QByteArray worksNumber(int employee) {
        return "E" + QByteArray::number(employee).rightJustified(3, '0');
    }

    std::string initial;
};

TEST_F(InterruptedPassTest, KilledRunPassedAgainEndsAsAnUninterruptedRun) {
    // An uninterrupted run on whole.mdb gives the reference result that the killed store must
    // reach.
    useStore(path("whole.mdb"));
    ASSERT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 0);
    const std::string whole = json(path("whole.mdb"));

    useStore(path("interrupted.mdb"));
    writeSettings({{"Debug", "1"}});
    QProcess killed;
    startPassUntilLine(killed, dataFile, "E050,2,37.5");
    // kill sends SIGKILL, so the program gets no chance to clean up, and CrashExit confirms that.
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(60000));
    EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
    const std::string partial = json(path("interrupted.mdb"));
    EXPECT_NE(partial, initial);
    EXPECT_NE(partial, whole);

    // Debug is switched off for the rerun, which must still end equal to the uninterrupted result.
    writeSettings({{"Debug", "0"}});
    EXPECT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 0);
    EXPECT_EQ(json(path("interrupted.mdb")), whole);
}

TEST_F(InterruptedPassTest, CtrlCCancelsAfterTheCurrentLineAndShutsDown) {
    useStore(path("interrupted.mdb"));
    writeSettings({{"Debug", "1"}});
    QProcess interrupted;
    startPassUntilLine(interrupted, dataFile, "E050,2,37.5");
    ::kill(static_cast<pid_t>(interrupted.processId()), SIGINT);
    ASSERT_TRUE(interrupted.waitForFinished(60000));
    const QString err = QString::fromUtf8(interrupted.readAllStandardError());

    EXPECT_EQ(interrupted.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(interrupted.exitCode(), 2);
    EXPECT_TRUE(err.contains("message: Shutdown complete\n"));
    EXPECT_FALSE(err.contains("String Read from file E099,1,99.75")) << err.toStdString();
    // How far the run got, after the run's own last step.
    const QRegularExpression cancelled(
        "message: End of pass to payroll routine\n"
        "error: cancelled after (\\d+) of 400 lines\n"
        "pass: (\\d+) lines posted, 0 refused, .*APAY.TXT\n$");
    const QRegularExpressionMatch match = cancelled.match(err);
    ASSERT_TRUE(match.hasMatch()) << err.toStdString();
    // At least 150 lines were done, because the signal was sent only after line index 150 had been
    // read.
    EXPECT_GE(match.captured(1).toInt(), 150);
    EXPECT_LT(match.captured(1).toInt(), 400);
    EXPECT_EQ(match.captured(2), match.captured(1));
    const std::string partial = json(path("interrupted.mdb"));
    EXPECT_NE(partial, initial);
}

// Without Debug a run's postings become durable together: a run killed at any moment leaves the
// company as it was or fully posted, and passing the file again always ends as one whole run.
TEST_F(InterruptedPassTest, ARunKilledAnywhereLeavesTheCompanyUntouchedOrFullyPosted) {
    useStore(path("whole.mdb"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 0);
    // The run's length in milliseconds sets the kill delays, which range from 0 to 1.25 times that
    // length. For example, an 800 ms run gives delays from 0 to 1000 ms.
    const auto runLength = static_cast<int>(timer.elapsed());
    const std::string whole = json(path("whole.mdb"));

    // The seed appears in every trial's trace, so a failing sequence of delays can be reproduced.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfter(0, runLength + runLength / 4);
    int untouched = 0;
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", trial " << trial);
        const QString store = path(QStringLiteral("killed%1.mdb").arg(trial));
        // Each trial starts from a fresh copy of the untouched company, so trials share no state.
        ASSERT_TRUE(QFile::copy(path("interrupted.mdb"), store));
        useStore(store);
        QProcess killed;
        startBuiltProgram(killed, "quelm-payroll", {"pass", dataFile});
        ASSERT_TRUE(killed.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(killAfter(random)));
        killed.kill();
        ASSERT_TRUE(killed.waitForFinished(60000));

        const std::string left = json(store);
        // Only the two whole states are allowed, and untouched counts the kills that landed before
        // the postings became durable.
        EXPECT_TRUE(left == initial || left == whole);
        untouched += left == initial ? 1 : 0;
        // Whichever state the kill left, passing the file again must end equal to the
        // uninterrupted result.
        EXPECT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 0);
        EXPECT_EQ(json(store), whole);
    }
    // The count is printed for information only and is not asserted.
    std::cout << untouched << " of 30 killed runs left the company untouched\n";
}

// Two runs started together on one company both finish; the second waits for the first.
TEST_F(InterruptedPassTest, TwoRunsStartedTogetherBothFinish) {
    useStore(path("whole.mdb"));
    // Two passes in sequence give the reference for two runs, so the racing pair below must end
    // with both runs' postings.
    ASSERT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 0);
    ASSERT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 0);
    const std::string twice = json(path("whole.mdb"));

    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        const QString store = path(QStringLiteral("together%1.mdb").arg(trial));
        ASSERT_TRUE(QFile::copy(path("interrupted.mdb"), store));
        useStore(store);
        QProcess first;
        QProcess second;
        startBuiltProgram(first, "quelm-payroll", {"pass", dataFile});
        startBuiltProgram(second, "quelm-payroll", {"pass", dataFile});
        for (QProcess* pass : {&first, &second}) {
            // Each process gets up to 300 seconds, and a nonzero exit prints its stderr.
            ASSERT_TRUE(pass->waitForFinished(300000));
            EXPECT_EQ(pass->exitCode(), 0) << pass->readAllStandardError().toStdString();
        }
        // Equal to the sequential result shows that neither concurrent run's postings were lost.
        EXPECT_EQ(json(store), twice);
    }
}

}  // namespace
}  // namespace quelm::link::testing
