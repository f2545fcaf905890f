#include "link/posting_journal.h"
#include "platform/payroll_store/company_store.h"
#include "tests/link/journal_command_fixture.h"
#include "tests/support/fixture_files.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quelm::link::testing {
namespace {

using payroll::CompanyData;
using quelm::testing::outputOf;
using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;

// The program on a terminal (python's pty module) that reads `answer`; the terminal's output,
// stdout and stderr alike, is `out`.
ProgramRun onATerminal(const QStringList& arguments, const char* answer) {
    return runQuelmPayroll(arguments,
                           {.input = answer,
                            .startedThrough = {"python3", "-c",
                                               "import pty, sys; "
                                               "sys.exit(pty.spawn(sys.argv[1:]) >> 8)"}});
}

using JournalCommandTest = JournalCommandFixture;

TEST_F(JournalCommandTest, AnUndoRestoresTheCompanyExactlyAndAnUndoOfItRestoresTheRun) {
    writeSettings({{"DefaultRates", "1"}});
    const CompanyData before = stored();
    post("123,1,5\r\n123,1,6\r\nAB12,2,0\r\n999,1,1\r\n77,1,4\r\n");
    const CompanyData afterRun = stored();
    ASSERT_NE(afterRun, before);

    const ProgramRun undo = runQuelmPayroll({"undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err.toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(undo.err, "undo of run 1: 3 lines restored, 0 refused, recorded as run 2\n");
    EXPECT_EQ(runStates(), "2 applied, 1 undone");

    const ProgramRun redo = runQuelmPayroll({"undo", "2"});
    EXPECT_EQ(redo.exitCode, 0) << redo.err.toStdString();
    EXPECT_EQ(stored(), afterRun);
    EXPECT_EQ(runStates(), "3 applied, 2 undone, 1 applied");
}

TEST_F(JournalCommandTest, AnUndoDryRunSaysWhatItWouldRestoreAndStoresNothing) {
    post("123,1,5\r\n");
    const CompanyData afterRun = stored();
    const ProgramRun dryRun = runQuelmPayroll({"undo", "--dry-run", "--json"});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err.toStdString();
    EXPECT_EQ(stored(), afterRun);
    EXPECT_EQ(runStates(), "1 applied");
    const QJsonObject result = jsonOf(dryRun);
    EXPECT_EQ(result["run"].toInteger(), 1);
    EXPECT_EQ(result["undo_run"].toInteger(), 0);
    ASSERT_EQ(result["lines"].toArray().size(), 1);
    const QJsonObject line = result["lines"][0].toObject();
    EXPECT_EQ(line["hours_now"].toDouble(), 5);
    EXPECT_EQ(line["hours_restored"].toDouble(), 1);
}

// A line set again since the run, by hand or by a later run, keeps its value and is listed; the
// other lines are restored.
TEST_F(JournalCommandTest, ALineChangedSinceIsRefusedAndListedWithWhatItHolds) {
    writeSettings({{"DefaultRates", "0"}});
    post("123,1,5\r\n123,2,6\r\n");
    post("123,2,7\r\n", "LATER.TXT");

    const ProgramRun undo = runQuelmPayroll({"undo", "1"});
    EXPECT_EQ(undo.exitCode, 1);
    EXPECT_TRUE(undo.out.contains("line 2, employee 123, payment 20: refused:"))
        << undo.out.toStdString();
    EXPECT_TRUE(undo.out.contains("7")) << undo.out.toStdString();
    const CompanyData now = stored();
    EXPECT_EQ(now.employees[0].payments[0].hours, 1);  // restored
    EXPECT_EQ(now.employees[0].payments[1].hours, 7);  // the later run's value kept
    EXPECT_EQ(runStates(), "3 applied, 2 applied, 1 undone");
}

TEST_F(JournalCommandTest, AnUndoThatCannotBeDoneIsAnErrorAndChangesNothing) {
    const struct {
        const char* name;
        QStringList arguments;
        const char* says;
    } cases[] = {
        {"no such run", {"undo", "9"}, "There is no run 9"},
        {"already undone", {"undo", "1"}, "already undone"},
    };
    post("123,1,5\r\n");
    ASSERT_EQ(runQuelmPayroll({"undo"}).exitCode, 0);
    const CompanyData company = stored();
    const QString states = runStates();
    ASSERT_EQ(states, "2 applied, 1 undone");
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const ProgramRun undo = runQuelmPayroll(given.arguments);
        EXPECT_EQ(undo.exitCode, 2);
        EXPECT_TRUE(undo.err.startsWith("error: ")) << undo.err.toStdString();
        EXPECT_TRUE(undo.err.contains(given.says)) << undo.err.toStdString();
        EXPECT_EQ(stored(), company);
        EXPECT_EQ(runStates(), states);
    }
}

// Undoing undos, four deep: each step leaves the company and every run's state as if only the
// runs in force had been posted.
TEST_F(JournalCommandTest, UndosOfUndosKeepEveryRunsStateRightAtAnyDepth) {
    writeSettings({{"DefaultRates", "0"}});
    post("123,1,5\r\n");           // run 1: A, 1 -> 5
    post("123,1,7\r\n", "B.TXT");  // run 2: B, 5 -> 7
    const struct {
        QStringList undo;
        double hours;
        const char* states;
    } steps[] = {
        {{"undo"}, 5, "3 applied, 2 undone, 1 applied"},
        {{"undo", "3"}, 7, "4 applied, 3 undone, 2 applied, 1 applied"},
        {{"undo", "4"}, 5, "5 applied, 4 undone, 3 applied, 2 undone, 1 applied"},
        {{"undo", "5"}, 7, "6 applied, 5 undone, 4 applied, 3 undone, 2 applied, 1 applied"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.undo.join(' ').toStdString());
        const ProgramRun undo = runQuelmPayroll(step.undo);
        ASSERT_EQ(undo.exitCode, 0) << undo.out.toStdString() << undo.err.toStdString();
        EXPECT_EQ(stored().employees[0].payments[0].hours, step.hours);
        EXPECT_EQ(runStates(), step.states);
    }
    // B is in force again: it can be undone, and A's hours come back.
    const ProgramRun undoB = runQuelmPayroll({"undo", "2"});
    EXPECT_EQ(undoB.exitCode, 0) << undoB.out.toStdString() << undoB.err.toStdString();
    EXPECT_EQ(stored().employees[0].payments[0].hours, 5);
}

// `undo` alone steps back, run by run; an undo is redone only by naming it.
TEST_F(JournalCommandTest, UndoAloneStepsBackAndNeverRedoes) {
    writeSettings({{"DefaultRates", "0"}});
    const CompanyData before = stored();
    post("123,1,5\r\n");
    post("123,2,7\r\n", "B.TXT");
    ASSERT_EQ(runQuelmPayroll({"undo"}).exitCode, 0);
    ASSERT_EQ(runQuelmPayroll({"undo"}).exitCode, 0);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(runStates(), "4 applied, 3 applied, 2 undone, 1 undone");
    const ProgramRun third = runQuelmPayroll({"undo"});
    EXPECT_EQ(third.exitCode, 2);
    EXPECT_TRUE(third.err.contains("holds no applied run to undo")) << third.err.toStdString();
    EXPECT_EQ(stored(), before);
}

// On a terminal undo shows what it would change and asks; no is no change, --yes skips the
// question.
TEST_F(JournalCommandTest, OnATerminalUndoShowsItsChangesAndAsks) {
    const struct {
        QStringList arguments;
        const char* answer;
        int exitCode;
        bool asked;
        const char* shown;  // the one line, shown once: before the question or by the undo
        const char* states;
    } cases[] = {
        {{"undo"}, "n\n", 2, true, "payment 10: hours 5 -> ", "1 applied"},
        {{"undo"}, "\n", 2, true, "payment 10: hours 5 -> ", "1 applied"},
        {{"undo", "1"}, "y\n", 0, true, "payment 10: hours 5 -> ", "2 applied, 1 undone"},
        {{"undo", "2", "--yes"}, "", 0, false, " -> 5, rate", "3 applied, 2 undone, 1 applied"},
    };
    post("123,1,5\r\n");
    const CompanyData posted = stored();
    for (const auto& given : cases) {
        SCOPED_TRACE(given.arguments.join(' ').toStdString() + " answered " + given.answer);
        const ProgramRun undo = onATerminal(given.arguments, given.answer);
        EXPECT_EQ(undo.exitCode, given.exitCode) << undo.out.toStdString();
        EXPECT_EQ(undo.out.contains("Nothing has been changed yet. Undo run 1 as shown? [y/N]"),
                  given.asked)
            << undo.out.toStdString();
        EXPECT_EQ(undo.out.count(given.shown), 1) << undo.out.toStdString();
        // What the undo would change is shown before the question.
        EXPECT_TRUE(!given.asked || undo.out.indexOf(given.shown) < undo.out.indexOf("[y/N]"))
            << undo.out.toStdString();
        EXPECT_EQ(undo.out.contains("error: nothing changed: you answered no to undoing run 1"),
                  given.exitCode == 2)
            << undo.out.toStdString();
        EXPECT_EQ(runStates(), given.states);
    }
    EXPECT_EQ(stored(), posted);
}

// What the user was shown is what the undo does: a line another program sets while the question
// waits stops the undo, with nothing changed.
TEST_F(JournalCommandTest, AnUndoAnsweredAfterTheCompanyChangedChangesNothing) {
    post("123,1,5\r\n");
    const QString later = writeFile("LATER.TXT", "123,1,9\r\n");
    // On a terminal, the undo is asked; the second program runs before the answer is given.
    const char* script = R"(
import os, pty, subprocess, sys
split = sys.argv.index("--then")
first, then = sys.argv[1:split], [sys.argv[1]] + sys.argv[split + 1:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(first[0], first)
out = b""
while b"[y/N]" not in out:
    out += os.read(fd, 4096)
subprocess.run(then, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
os.write(fd, b"y\n")
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
sys.stdout.buffer.write(out)
sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))
)";
    const ProgramRun undo = runQuelmPayroll({"undo", "--then", "pass", later, "--yes"},
                                            {.startedThrough = {"python3", "-c", script}});
    EXPECT_EQ(undo.exitCode, 2) << undo.out.toStdString() << undo.err.toStdString();
    EXPECT_TRUE(undo.out.contains("the payment lines of run 1 changed while you were asked"))
        << undo.out.toStdString();
    EXPECT_EQ(runStates(), "2 applied, 1 applied");
    EXPECT_EQ(stored().employees[0].payments[0].hours, 9);
}

// A line that holds what the undo would restore is no conflict, whoever set it last.
TEST_F(JournalCommandTest, ALineHoldingWhatTheUndoRestoresIsNoConflict) {
    const struct {
        const char* name;
        QByteArray later;  // posted after run 1 (123's line 1 held 1 hours before it)
        bool undoLater;    // and then undone
    } cases[] = {
        {"a later run undone since", "123,1,7\r\n", true},
        {"a later run that set the line back", "123,1,1\r\n", false},
    };
    writeSettings({{"DefaultRates", "0"}});
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        QFile::remove(PostingJournal::pathFor(storePath()));
        QFile::remove(storePath());
        copyFixture("standard_company.mdb", "payroll.mdb");
        post("123,1,5\r\n");
        post(given.later, "LATER.TXT");
        if (given.undoLater) {
            ASSERT_EQ(runQuelmPayroll({"undo", "2"}).exitCode, 0);
        }
        const ProgramRun undo = runQuelmPayroll({"undo", "1"});
        EXPECT_EQ(undo.exitCode, 0) << undo.out.toStdString() << undo.err.toStdString();
        EXPECT_EQ(stored().employees[0].payments[0].hours, 1);
    }
}

// Posting a file again after its run was undone is no repeat: the undo carries the file's
// SHA-256, but it posted nothing of it.
TEST_F(JournalCommandTest, AFileWhoseRunWasUndoneIsPostedAgainWithoutAWarning) {
    post("123,1,5\r\n");
    ASSERT_EQ(runQuelmPayroll({"undo"}).exitCode, 0);
    const ProgramRun again = runQuelmPayroll({"pass", dataFile});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.err.contains("already posted")) << again.err.toStdString();
    // Undoing the undo puts run 1 back in force: then the file is a repeat of run 1.
    ASSERT_EQ(runQuelmPayroll({"undo", "3"}).exitCode, 0);
    ASSERT_EQ(runQuelmPayroll({"undo", "2"}).exitCode, 0);
    const ProgramRun repeat = runQuelmPayroll({"pass", dataFile});
    EXPECT_TRUE(repeat.err.contains("already posted to this company as run 1"))
        << repeat.err.toStdString();
}

// A journal cut to nothing has lost its runs: refused as a damaged one is, never started afresh.
TEST_F(JournalCommandTest, AnEmptiedJournalIsRefusedAndNothingIsPosted) {
    post("123,1,5\r\n");
    QFile journal(PostingJournal::pathFor(storePath()));
    ASSERT_TRUE(journal.resize(0));
    const CompanyData company = stored();
    for (const QStringList& arguments :
         {QStringList{"pass", writeFile("NEXT.TXT", "123,2,4\r\n"), "--yes"},
          QStringList{"history"}, QStringList{"undo"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun result = runQuelmPayroll(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains("is empty: the runs it recorded are lost"))
            << result.err.toStdString();
        EXPECT_EQ(stored(), company);
        EXPECT_EQ(QFileInfo(journal.fileName()).size(), 0);
    }
}

// A clerk whose settings reach the company through a symbolic link shares its journal and its
// locks with the clerks who name it directly.
TEST_F(JournalCommandTest, ACompanyReachedThroughALinkKeepsOneJournalAndOneLockFile) {
    ASSERT_TRUE(QFile::link(storePath(), path("link.mdb")));
    post("123,1,5\r\n");
    writeSettings({{"DBFile", path("link.mdb").toUtf8().constData()}});
    post("123,2,6\r\n", "SECOND.TXT");
    EXPECT_EQ(runStates(), "2 applied, 1 applied");
    for (const char* companion : {"link.mdb.postings", "link.mdb.lck", "link.mdb.postings.lck"}) {
        EXPECT_FALSE(QFileInfo::exists(path(companion))) << companion;
    }
    EXPECT_TRUE(QFileInfo::exists(path("payroll.mdb.postings.lck")));
}

TEST_F(JournalCommandTest, AnUndoOnACompanyWithoutRunsIsAnError) {
    const CompanyData company = stored();
    const ProgramRun undo = runQuelmPayroll({"undo"});
    EXPECT_EQ(undo.exitCode, 2);
    EXPECT_TRUE(undo.err.startsWith("error: ")) << undo.err.toStdString();
    EXPECT_EQ(stored(), company);
    EXPECT_FALSE(QFile::exists(PostingJournal::pathFor(storePath())));
}

TEST_F(JournalCommandTest, HistoryListsTheRunsNewestFirstAndShowsOneRunsChanges) {
    writeSettings({{"DefaultRates", "0"}});
    post("123,1,5\r\n999,1,1\r\n");
    post("AB12,3,4\r\n", "SECOND.TXT");

    const QJsonArray runs = jsonOf(runQuelmPayroll({"history", "--json"}))["runs"].toArray();
    ASSERT_EQ(runs.size(), 2);
    const QJsonObject newest = runs[0].toObject();
    for (const char* key :
         {"run", "state", "started", "ended", "user", "program", "file", "sha256", "lines"}) {
        EXPECT_TRUE(newest.contains(key)) << key;
    }
    EXPECT_EQ(newest["run"].toInteger(), 2);
    EXPECT_EQ(newest["file"].toString(), path("SECOND.TXT"));
    EXPECT_EQ(newest["program"].toString(), "quelm-payroll");
    EXPECT_EQ(newest["sha256"].toString().size(), 64);
    EXPECT_EQ(runs[1]["lines"].toInt(), 2);

    const ProgramRun one = runQuelmPayroll({"history", "1", "--json"});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QJsonArray changes = jsonOf(one)["changes"].toArray();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].toObject(), (QJsonObject{{"line", 1},
                                                  {"outcome", "posted"},
                                                  {"employee", "123"},
                                                  {"payment", 10},
                                                  {"hours_before", 1},
                                                  {"hours_after", 5},
                                                  {"rate_before", 9},
                                                  {"rate_after", 9}}));
    EXPECT_EQ(changes[1].toObject(), (QJsonObject{{"line", 2},
                                                  {"outcome", "refused"},
                                                  {"refused", "Unable to Find Employee 999"}}));

    const ProgramRun text = runQuelmPayroll({"history", "1"});
    EXPECT_TRUE(text.out.contains("line 1: posted, employee 123, payment 10: hours 1 -> 5"))
        << text.out.toStdString();

    const ProgramRun missing = runQuelmPayroll({"history", "7"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("There is no run 7")) << missing.err.toStdString();
}

// A company made again in place starts a journal of its own; the old runs are kept beside it.
TEST_F(JournalCommandTest, ACompanyReplacedStartsANewJournalAndKeepsTheOldOneBeside) {
    post("123,1,5\r\n");
    const QString form =
        writeFile("company.json", quelm::testing::readSourceFixture("standard_company.json"));
    const ProgramRun created =
        runQuelmPayroll({"company", "create", storePath(), "--from", form, "--force"});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_EQ(jsonOf(runQuelmPayroll({"history", "--json"}))["runs"].toArray().size(), 0);
    EXPECT_FALSE(QFile::exists(PostingJournal::pathFor(storePath())));

    QStringList kept = QDir(path(".")).entryList({"payroll.mdb.postings.*"}, QDir::Files);
    kept.removeAll("payroll.mdb.postings.lck");  // the runs' locks stay with the name
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(created.err.contains(path(kept.front()))) << created.err.toStdString();
    // The old runs stay readable, but the old journal is not taken for the new company's.
    post("123,2,4\r\n");
    EXPECT_EQ(runStates(), "1 applied");
}

// A company put back from a backup keeps its journal: the runs made after the backup show as
// no longer held, the older ones as held.
TEST_F(JournalCommandTest, ACompanyRestoredFromABackupShowsTheRunsItNoLongerHolds) {
    post("123,1,5\r\n");
    ASSERT_TRUE(QFile::copy(storePath(), path("backup.mdb")));
    post("123,2,6\r\n", "SECOND.TXT");
    ASSERT_TRUE(QFile::remove(storePath()));
    ASSERT_TRUE(QFile::copy(path("backup.mdb"), storePath()));

    const QJsonArray runs = jsonOf(runQuelmPayroll({"history", "--json"}))["runs"].toArray();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0]["held"], false);
    EXPECT_EQ(runs[1]["held"], true);
    const ProgramRun text = runQuelmPayroll({"history"});
    EXPECT_EQ(text.out.count("(the company no longer holds it)"), 1) << text.out.toStdString();
    // The restored company already holds what undoing the lost run would put back: that is no
    // conflict, and the run is marked undone without a value changed.
    EXPECT_EQ(runQuelmPayroll({"undo", "2"}).exitCode, 0);
    EXPECT_EQ(stored().employees[0].payments[1].hours, 2);
    EXPECT_EQ(runStates(), "3 applied, 2 undone, 1 applied");
}

// The printed report of a run: who, when, the file and its SHA-256, the employees' lines before
// and after, the totals and the refused lines, on the paper asked for.
TEST_F(JournalCommandTest, AReportOfARunIsWrittenAsAPdfOnA4OrLetter) {
    writeSettings({{"DefaultRates", "0"}});
    post("123,1,5\r\nONeil,2,7.5\r\n999,1,1\r\n");
    const struct {
        const char* pageSize;
        const char* pdfinfoSays;
    } cases[] = {{"a4", "(A4)"}, {"letter", "(letter)"}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.pageSize);
        const QString pdf = path(QStringLiteral("run-%1.pdf").arg(given.pageSize));
        const ProgramRun report =
            runQuelmPayroll({"history", "1", "--pdf", pdf, "--page-size", given.pageSize});
        ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
        const QString info = outputOf("pdfinfo", {pdf});
        EXPECT_TRUE(info.contains(given.pdfinfoSays)) << info.toStdString();
        const QString text = outputOf("pdftotext", {"-layout", pdf, "-"});
        const QString sha256 =
            QCryptographicHash::hash(readFile(dataFile), QCryptographicHash::Sha256).toHex();
        for (const QString& wanted :
             {QStringLiteral("Posting run 1"), sha256, dataFile, QStringLiteral("MANAGER"),
              QStringLiteral("123 John Smith"), QStringLiteral("Mary O'Neil"),
              QStringLiteral("7.5"), QStringLiteral("Unable to Find Employee 999"),
              QStringLiteral("Totals per payment line")}) {
            EXPECT_TRUE(text.contains(wanted)) << wanted.toStdString() << "\n"
                                               << text.toStdString();
        }
    }

    const ProgramRun unwritable =
        runQuelmPayroll({"history", "1", "--pdf", path("no/such/folder/run.pdf")});
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_TRUE(unwritable.err.contains("error: --pdf " + path("no/such/folder/run.pdf") +
                                        ": the folder does not exist"))
        << unwritable.err.toStdString();
}

// The same file posted twice sets the same hours: without a terminal it is posted, with the
// warning on stderr and in the journal.
TEST_F(JournalCommandTest, AFilePostedTwiceIsPostedAgainWithAWarning) {
    post("123,1,5\r\n");
    const ProgramRun again = runQuelmPayroll({"pass", dataFile});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains("was already posted to this company as run 1"))
        << again.err.toStdString();
    const QJsonArray runs = jsonOf(runQuelmPayroll({"history", "--json"}))["runs"].toArray();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0]["state"].toString(), "applied");
    EXPECT_EQ(runs[0]["warnings"].toArray().size(), 1);
    EXPECT_EQ(runs[1]["warnings"].toArray().size(), 0);
}

// A file written before a later run set its lines would bring back older hours: said too.
TEST_F(JournalCommandTest, AFileOlderThanALaterRunsHoursIsPostedWithAWarning) {
    writeSettings({{"DefaultRates", "0"}});
    const QString older = writeFile("OLDER.TXT", "123,1,5\r\n123,2,2\r\n");
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    post("123,1,7\r\n123,2,8\r\n", "NEWER.TXT");

    const ProgramRun stale = runQuelmPayroll({"pass", older});
    EXPECT_EQ(stale.exitCode, 0) << stale.err.toStdString();
    EXPECT_TRUE(
        stale.err.contains("Warning: line 1 would replace the 7 hours of payment line 10 "
                           "of employee 123 that run 1 set after this file was written"))
        << stale.err.toStdString();
    EXPECT_TRUE(stale.err.contains("Warning: line 2 would replace the 8 hours"))
        << stale.err.toStdString();
    EXPECT_EQ(stored().employees[0].payments[0].hours, 5);
}

// On a terminal the user is asked; no is no run at all, yes posts.
TEST_F(JournalCommandTest, OnATerminalAStaleFileIsPostedOnlyWhenTheUserSaysSo) {
    const struct {
        const char* answer;
        int exitCode;
        int runs;
    } cases[] = {{"n\n", 2, 1}, {"\n", 2, 1}, {"y\n", 0, 2}};
    post("123,1,5\r\n");
    int runsSoFar = 1;
    for (const auto& given : cases) {
        SCOPED_TRACE(given.answer);
        const ProgramRun asked = onATerminal({"pass", dataFile}, given.answer);
        EXPECT_EQ(asked.exitCode, given.exitCode) << asked.out.toStdString();
        const auto question =
            asked.out.indexOf("Nothing has been posted yet. Post this file anyway? [y/N]");
        EXPECT_GE(question, 0) << asked.out.toStdString();
        // No line is processed before the answer is in.
        const auto processing = asked.out.indexOf("Processing Employees");
        EXPECT_TRUE(given.runs == 2 ? processing > question : processing < 0)
            << asked.out.toStdString();
        EXPECT_EQ(asked.out.contains("error: nothing posted: you answered no to posting this file"),
                  given.exitCode == 2)
            << asked.out.toStdString();
        runsSoFar = given.runs == 2 ? runsSoFar + 1 : runsSoFar;
        EXPECT_EQ(jsonOf(runQuelmPayroll({"history", "--json"}))["runs"].toArray().size(),
                  runsSoFar);
    }
}

// The preview's after values are what the real run then leaves in a copy of the company, and the
// company previewed is left as it was, without a journal.
TEST_F(JournalCommandTest, ADryRunEqualsTheRealRunsEffectOnACopy) {
    writeSettings({{"DefaultRates", "1"}});
    writeFile("APAY.TXT", "123,1,5\r\n123,1,7\r\nAB12,2,0\r\n999,1,1\r\n77,3,1\r\nONeil,3,2.5\r\n");
    ASSERT_TRUE(QFile::copy(storePath(), path("copy.mdb")));
    QFile original(storePath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = original.readAll();
    original.close();

    const ProgramRun dryRun = runQuelmPayroll({"pass", dataFile, "--dry-run", "--json"});
    EXPECT_EQ(dryRun.exitCode, 1) << dryRun.err.toStdString();
    const ProgramRun dryRunText = runQuelmPayroll({"pass", dataFile, "--dry-run"});
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytesBefore);
    EXPECT_FALSE(QFile::exists(PostingJournal::pathFor(storePath())));
    const QJsonObject preview = jsonOf(dryRun);

    writeSettings({{"DBFile", path("copy.mdb").toUtf8().constData()}});
    ASSERT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 1);
    const CompanyData copy = payroll::readCompanyStore(path("copy.mdb"));
    int checked = 0;
    for (const QJsonValue& line : preview["lines"].toArray()) {
        if (line["refused"].isString()) {
            continue;
        }
        // The fixture's employees each have works number and payment references unique enough
        // to find the line again in the copy.
        for (const auto& employee : copy.employees) {
            if (employee.worksNumber != line["employee"].toString()) {
                continue;
            }
            for (const auto& payment : employee.payments) {
                if (payment.reference == line["payment"].toInt() &&
                    line["line"].toInt() != 1) {  // line 2 sets the same payment line again
                    SCOPED_TRACE(line["line"].toInt());
                    EXPECT_EQ(payment.hours, line["hours_after"].toDouble());
                    EXPECT_EQ(payment.rate, line["rate_after"].toDouble());
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 3);
    // The summary counts the lines whose rate changes, as the lines show them.
    int rateChanges = 0;
    for (const QJsonValue& line : preview["lines"].toArray()) {
        rateChanges += !line["refused"].isString() &&
                       line["rate_after"].toDouble() != line["rate_before"].toDouble();
    }
    ASSERT_GT(rateChanges, 0);
    EXPECT_EQ(preview["summary"]["rates_changed"].toInt(), rateChanges);
    EXPECT_TRUE(
        dryRunText.out.contains(QString(" hours removed, %1 rates changed\n").arg(rateChanges)))
        << dryRunText.out.toStdString();
    EXPECT_EQ(preview["untouched"].toArray().isEmpty(), false);
}

}  // namespace
}  // namespace quelm::link::testing
