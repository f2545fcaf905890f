/*
 * Tests the posting journal that a pass run keeps beside the payroll company. Each test prepares
 * settings, a data file and sometimes a broken journal through the RunTest fixture. It then runs a
 * pass, either in process or as the built program, reads back the journal's runs and per-line
 * changes, and compares them with the company's stored values. Pending runs are settled by
 * connecting as a run does and calling settlePendingRuns. valuesOf flattens the company so whole
 * before and after states compare with a single ==.
 */
#include "link/posting_journal.h"
#include "link/journal_effects.h"
#include "link/journal_settle.h"
#include "link/link_settings.h"
#include "link/payroll_access.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_statement.h"
#include "tests/link/run_fixture.h"
#include "tests/support/fixture_files.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <iostream>
#include <random>

#include <sys/stat.h>

namespace quelm::link::testing {
namespace {

using payroll::CompanyData;

// Hours and rate of pay period 0 of every payment line, by employee position and line position.
using Values = std::vector<std::vector<std::pair<double, double>>>;

// The outer index is the employee's position in company.employees and the inner one the payment
// line's position, the same pair a journal change holds as employeeIndex and position; so
// values[0][1] is the first employee's second line.
Values valuesOf(const CompanyData& company) {
    Values values;
    for (const auto& employee : company.employees) {
        values.emplace_back();
        for (const auto& line : employee.payments) {
            values.back().emplace_back(line.hours, line.rate);
        }
    }
    return values;
}

class PostingJournalTest : public RunTest {
protected:
    // Reopens on each call, so reads see whatever was written since; gives null when no journal
    // file exists, which the preview test relies on.
    std::unique_ptr<PostingJournal> journal() { return PostingJournal::openIfPresent(storePath()); }

    // Connects as a run does and settles the journal's pending runs.
    void settle() {
        // Unlike journal(), this opens with PostingJournal::open, so settling works even when no
        // journal file exists yet; the connection is made as MANAGER, the user recorded runs name.
        PayrollAccess payroll(payroll::storeConnectionFactory());
        payroll.createConnection();
        payroll.ConnectToDB(storePath(), "MANAGER", "secret");
        settlePendingRuns(*PostingJournal::open(storePath()), payroll);
        payroll.DisconnectDB();
    }
};

TEST_F(PostingJournalTest, ARunRecordsEveryLineWithItsValuesBeforeAndAfter) {
    // With DefaultRates on, a posted line also takes a new rate, so the rate values before and
    // after differ as well as the hours.
    writeSettings({{"DefaultRates", "1"}});
    const QByteArray file = "123,1,5\r\n999,1,1\r\n123,1,7\r\n77,3,1\r\n";
    const RunOutcome outcome = pass(file);
    // Of the four lines, 999 names no employee and 77 has no rate 3, so two are refused.
    ASSERT_EQ(outcome.refusedLines.size(), 2);

    const std::vector<JournalRun> runs = journal()->runs();
    ASSERT_EQ(runs.size(), 1u);
    const JournalRun& recorded = runs.front();
    EXPECT_EQ(recorded.state, RunState::Applied);
    EXPECT_EQ(recorded.run, outcome.journalRun);
    EXPECT_EQ(recorded.file, dataFile);
    EXPECT_EQ(recorded.fileSize, file.size());
    // The digest is the hex SHA-256 of the exact bytes passed, CRLFs included.
    EXPECT_EQ(recorded.sha256, QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(recorded.payrollUser, "MANAGER");
    EXPECT_TRUE(recorded.ended >= recorded.started);

    const std::vector<JournalChange> changes = journal()->changes(recorded.run);
    // Refused lines get a change record too, so there is one change per file line, in file order.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].outcome, LineOutcome::Posted);
    EXPECT_EQ(std::make_pair(changes[0].hoursBefore, changes[0].hoursAfter),
              std::make_pair(1.0, 5.0));
    EXPECT_EQ(std::make_pair(changes[0].rateBefore, changes[0].rateAfter),
              std::make_pair(9.0, 8.5));
    EXPECT_EQ(changes[1].outcome, LineOutcome::Refused);
    EXPECT_EQ(changes[1].refusal, "Unable to Find Employee 999");
    // The second setting of a line starts from what the first left.
    EXPECT_EQ(std::make_pair(changes[2].hoursBefore, changes[2].rateBefore),
              std::make_pair(5.0, 8.5));
    EXPECT_EQ(changes[3].refusal, "Rate 3 does not exists for Employee 77 - A Short");
}

// Lines keep the outcome recorded for them unless the run ends otherwise for them.
TEST_F(PostingJournalTest, EachLineEndsWithWhatHappenedToIt) {
    // Each case arranges something before the same three-line pass and lists the outcome expected
    // for each line.
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::vector<LineOutcome> outcomes;
    } cases[] = {
        {"every line posted",
         [] {},
         {LineOutcome::Posted, LineOutcome::Refused, LineOutcome::Posted}},
        {"cancelled after the first line",
         [this] {
             // Cancel is pressed once the view has stepped past the first line; the unknown
             // employee is still Refused and only the third line ends NotPosted.
             messages.onProcessPendingMessages([this] {
                 if (view.position() == 1) {
                     run->CancelBtnClick();
                 }
             });
         },
         {LineOutcome::Posted, LineOutcome::Refused, LineOutcome::NotPosted}},
        {"the payroll refuses the last line",
         [this] {
             // A store fault on put_Hours turns a line the payroll cannot take into a Refused line
             // while the run goes on.
             faults->set("IEmployeePayment.put_Hours",
                         payroll::StoreFault{payroll::kUnspecifiedError, "store trouble", 1, 1});
         },
         {LineOutcome::Posted, LineOutcome::Refused, LineOutcome::Refused}},
    };
    // By payment reference, where a line the payroll does not take is refused and the run goes on.
    writeSettings({{"CompanyPay", "1"}});
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Each case starts from no journal, fresh messages and no fault, so its run is the only
        // one recorded.
        QFile::remove(PostingJournal::pathFor(storePath()));
        messages = ScriptedMessageSeam();
        faults->clear("IEmployeePayment.put_Hours");
        given.arrange();
        // With CompanyPay on, 10 and 20 are payment references of employee 123.
        const RunOutcome outcome = pass("123,10,5\r\n999,10,1\r\n123,20,7\r\n");
        const std::optional<JournalRun> recorded = journal()->run(outcome.journalRun);
        ASSERT_TRUE(recorded);
        // A cancelled run, or one with a faulting line, still ends Applied; only its lines carry
        // what happened.
        EXPECT_EQ(recorded->state, RunState::Applied);
        std::vector<LineOutcome> outcomes;
        for (const JournalChange& change : journal()->changes(outcome.journalRun)) {
            outcomes.push_back(change.outcome);
        }
        EXPECT_EQ(outcomes, given.outcomes);
    }
}

// A journal that cannot take the run stops it before the company is opened.
TEST_F(PostingJournalTest, AJournalThatCannotBeUsedStopsTheRunBeforeAnythingIsPosted) {
    // Snapshot of the company so each case can show that nothing was stored.
    const CompanyData before = stored();
    const QString journalPath = PostingJournal::pathFor(storePath());
    const struct {
        const char* name;
        std::function<void()> make;
        QString says;
    } cases[] = {
        {"not a database", [&] { writeFile("payroll.mdb.postings", QByteArray(4096, 'x')); },
         "is corrupt or not a posting journal"},
        {"another program's database",
         [&] {
             // A valid SQLite file with an unrelated table and no journal tables.
             SqliteConnection(journalPath, SqliteConnection::Mode::Create, {})
                 .executeScript("CREATE TABLE t(x)");
         },
         "is not a posting journal"},
        {"newer",
         [&] {
             // Makes a real journal first, then raises its user_version above the version 3 that
             // this code writes.
             PostingJournal::open(storePath());
             SqliteConnection(journalPath, SqliteConnection::Mode::ReadWrite, {})
                 .executeScript("PRAGMA user_version = 7");
         },
         "was written by a newer version of this system"},
        {"another company's",
         [&] {
             // A genuine journal made for other.mdb is moved into place; the error names that
             // company's file.
             PostingJournal::open(path("other.mdb"));
             QFile::rename(PostingJournal::pathFor(path("other.mdb")), journalPath);
         },
         "belongs to another company (other.mdb)"},
        {"a folder", [&] { QDir().mkpath(journalPath); }, "is not a regular file"},
        // A path through a regular file cannot be made, whoever runs (a read-only folder does
        // not stop root).
        {"cannot be made",
         [&] {
             writeFile("plain", "x");
             // A symlink whose target runs through the regular file "plain", so opening it fails
             // for any user.
             QFile::link(path("plain/journal"), journalPath);
         },
         "Cannot open the posting journal"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Clears either a folder or a file left by the previous case.
        QDir(journalPath).removeRecursively();
        QFile::remove(journalPath);
        given.make();
        // Fresh messages, so boxes() counts only this case's error.
        messages = ScriptedMessageSeam();
        pass("123,1,5\r\n");
        const QStringList errors = boxes(MessageKind::Error);
        // Exactly one error box, naming the journal path, the reason and that nothing was posted,
        // with the company untouched.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.front().contains(journalPath)) << errors.front().toStdString();
        EXPECT_TRUE(errors.front().contains(given.says)) << errors.front().toStdString();
        EXPECT_TRUE(errors.front().contains("nothing was posted")) << errors.front().toStdString();
        EXPECT_EQ(stored(), before);
    }
}

// Clerks sharing a company through a group all write its journal, whoever's run made it.
TEST_F(PostingJournalTest, TheJournalIsSharedLikeItsCompany) {
    // Company mode 0660: owner and group may read and write, others nothing.
    ASSERT_TRUE(
        QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::WriteGroup));
    // A 022 umask would strip group write from a new file, so the journal's group write can only
    // come from the company's mode.
    const mode_t umaskBefore = ::umask(022);
    pass("123,1,5\r\n");
    ::umask(umaskBefore);
    const QFileDevice::Permissions journal =
        QFile::permissions(PostingJournal::pathFor(storePath()));
    EXPECT_TRUE(journal.testFlag(QFileDevice::WriteGroup));
    EXPECT_TRUE(journal.testFlag(QFileDevice::ReadGroup));
    // Others get no access, as for the company.
    EXPECT_FALSE(journal.testFlag(QFileDevice::ReadOther));
}

// A run left pending by a kill is settled by whoever opens the journal next, also when the
// journal was written in the first layout, which recorded a pending run's lines as 'pending'.
TEST_F(PostingJournalTest, APendingRunIsSettledAgainstTheCompany) {
    const struct {
        const char* name;
        double hoursNowOfLine1;  // employee 123, rate 1 (held 1 before the run)
        RunState settled;
        double hoursAfterSettling;
        bool firstLayout;
    } cases[] = {
        {"company took all of it", 5, RunState::Applied, 5, false},
        {"company took part of it", 1, RunState::NotApplied, 1, false},
        {"first layout, company took all of it", 5, RunState::Applied, 5, true},
        {"first layout, company took part of it", 1, RunState::NotApplied, 1, true},
    };
    // DefaultRates off, so the rates stay at the company's 9 and 13 and only hours change.
    writeSettings({{"DefaultRates", "0"}});
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        QFile::remove(PostingJournal::pathFor(storePath()));
        QFile::remove(storePath());
        copyFixture("standard_company.mdb", "payroll.mdb");
        writeFile("APAY.TXT", QByteArray("123,1,") + QByteArray::number(given.hoursNowOfLine1) +
                                  "\r\n123,2,6\r\n");
        passPath(dataFile);  // the company now holds line 1's value, and line 2 at 6
        JournalChange first;
        first.line = 1;
        first.employee = 1;
        first.employeeIndex = 0;
        first.position = 0;
        first.paymentReference = 10;
        first.hoursBefore = 1;
        first.hoursAfter = 5;
        first.rateBefore = first.rateAfter = 9;
        JournalChange second = first;
        second.line = 2;
        second.position = 1;
        second.hoursBefore = 2;
        second.hoursAfter = 6;
        second.rateBefore = second.rateAfter = 13;
        // Records a pending run with no period over both lines, as a run does before it writes.
        const std::int64_t pending =
            PostingJournal::open(storePath())->recordPending({}, {first, second});
        const QString journalPath = PostingJournal::pathFor(storePath());
        if (given.firstLayout) {
            // Rewrites the journal into the first layout: pending outcomes, no period column,
            // user_version 1.
            SqliteConnection(journalPath, SqliteConnection::Mode::ReadWrite, {})
                .executeScript(QStringLiteral("UPDATE changes SET outcome = 'pending' WHERE run = "
                                              "%1; ALTER TABLE runs DROP COLUMN period; "
                                              "PRAGMA user_version = 1")
                                   .arg(pending));
        }

        settle();

        EXPECT_EQ(journal()->run(pending)->state, given.settled);
        for (const JournalChange& change : journal()->changes(pending)) {
            EXPECT_EQ(change.outcome, given.settled == RunState::Applied ? LineOutcome::Posted
                                                                         : LineOutcome::NotPosted);
        }
        SqliteConnection read(journalPath, SqliteConnection::Mode::ReadOnly, {});
        SqliteStatement version(read, QStringLiteral("PRAGMA user_version"));
        ASSERT_TRUE(version.step());
        // Opening upgraded the first-layout journal to version 3.
        EXPECT_EQ(version.integer(0), 3);  // and its runs have a period, empty for these
        EXPECT_EQ(journal()->run(pending)->period, QString());
        const Values values = valuesOf(stored());
        EXPECT_EQ(values[0][0].first, given.hoursAfterSettling);
        EXPECT_EQ(values[0][1].first, given.settled == RunState::Applied ? 6 : 2);
    }
}

// The journal cannot be written once the company took the run: the clerk is told the hours were
// stored, and the next opening of the journal records the run as applied.
TEST_F(PostingJournalTest, AJournalFailingAfterTheCompanyTookTheRunSaysTheHoursWereStored) {
    // A folder where SQLite makes its rollback journal: the journal's next write cannot start.
    class JournalBlockingView : public RecordingRunView {
    public:
        // After each progress step it checks whether the view has reached lines_; at the last line
        // the blocking folder is made, so the company write completes but the journal write that
        // follows cannot start.
        JournalBlockingView(QStringList& events, QString blocker, int lines)
            : RecordingRunView(events), blocker_(std::move(blocker)), lines_(lines) {}
        void stepProgress() override {
            RecordingRunView::stepProgress();
            if (position() == lines_) {
                QDir().mkpath(blocker_);
            }
        }

    private:
        QString blocker_;
        int lines_;
    };
    writeSettings({{"DefaultRates", "0"}});
    writeFile("APAY.TXT", "123,1,5\r\n123,2,6\r\n");
    // SQLite's rollback journal for a database file is the database path plus "-journal"; a folder
    // there stops any new write transaction.
    const QString blocker = PostingJournal::pathFor(storePath()) + "-journal";
    JournalBlockingView blocking(events, blocker, 2);
    // The run is built directly rather than through pass() so that it uses the blocking view.
    run = std::make_unique<PassToSageRun>(
        RunSeams{messages, blocking, payroll::storeConnectionFactory(faults), registry});
    const RunOutcome outcome = run->PassHoursToSage(dataFile);

    // Both lines reached the company even though the journal could not be updated.
    EXPECT_EQ(outcome.linesPosted, 2);
    const QStringList errors = boxes(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The run number is 1 because the journal was new.
    EXPECT_TRUE(
        errors.front().contains("Run 1 was stored in the payroll company, but the posting "
                                "journal"))
        << errors.front().toStdString();
    EXPECT_EQ(valuesOf(stored())[0][0].first, 5);
    EXPECT_EQ(valuesOf(stored())[0][1].first, 6);

    // Once the blocker is gone the run is still Pending; settling finds the company holding the
    // after values and marks it Applied.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    EXPECT_EQ(journal()->run(1)->state, RunState::Pending);
    settle();
    EXPECT_EQ(journal()->run(1)->state, RunState::Applied);
}

// A run still posting holds the company's run lock; another program opening the journal then
// settles its pending record only once that run has ended, against what it stored.
TEST_F(PostingJournalTest, APendingRunStillPostingIsSettledOnlyOnceItHasEnded) {
    PayrollAccess posting(payroll::storeConnectionFactory());
    posting.createConnection();
    posting.ConnectToDB(storePath(), "MANAGER", "secret");
    // beginRun takes the company's run lock and holds it until endRun.
    posting.beginRun({});
    JournalChange line;
    line.line = 1;
    line.employee = 1;
    line.employeeIndex = 0;
    line.position = 0;
    line.paymentReference = 10;
    line.hoursBefore = 1;
    line.hoursAfter = 5;
    line.rateBefore = line.rateAfter = 9;
    // Recorded as pending before the write, in the order a run uses.
    const std::int64_t pending = PostingJournal::open(storePath())->recordPending({}, {line});
    // Writes the recorded after values, hours 5 at rate 9, to employee 0's first line.
    posting.writeLine(0, 0, 5, 9);

    QProcess other;
    // The built program's history command opens the journal and so must settle this pending run.
    quelm::testing::startBuiltProgram(other, "quelm-payroll", {"history"});
    QThread::msleep(1500);  // the other program reads the company and waits for the run lock
    // Releasing the lock lets the other program settle; the company then holds the after values,
    // so the run is Applied.
    posting.endRun();
    posting.DisconnectDB();
    ASSERT_TRUE(other.waitForFinished(60000));

    EXPECT_EQ(journal()->run(pending)->state, RunState::Applied);
    EXPECT_EQ(valuesOf(stored())[0][0], std::make_pair(5.0, 9.0));
}

TEST_F(PostingJournalTest, APreviewGivesWhatTheRunThenDoesAndStoresNothing) {
    writeSettings({{"DefaultRates", "1"}});
    // "ab12" is matched to employee AB12, and 999 is refused in the preview as in the run.
    writeFile("APAY.TXT", "123,1,5\r\nab12,2,0\r\n999,1,1\r\n123,1,4\r\n");
    const CompanyData before = stored();
    run = std::make_unique<PassToSageRun>(
        RunSeams{messages, view, payroll::storeConnectionFactory(faults), registry});
    const RunPreview preview = run->PreviewHours(dataFile).preview;
    EXPECT_EQ(stored(), before);
    // A preview opens no journal, so no journal file exists afterwards.
    EXPECT_EQ(journal(), nullptr);

    EXPECT_EQ(preview.employeesTouched, 2);
    EXPECT_EQ(preview.hoursAdded, 3);    // 1 -> 4 on 123's first line
    EXPECT_EQ(preview.hoursRemoved, 2);  // 2 -> 0 on AB12's second line
    ASSERT_EQ(preview.lines.size(), 4u);
    EXPECT_EQ(preview.lines[2].refusal, "Unable to Find Employee 999");
    // 123's lines 2 and 3 and AB12's lines 1 and 3 keep hours the file does not set.
    EXPECT_EQ(preview.untouched.size(), 4u);

    // The real pass must then store exactly what the preview listed for each line.
    passPath(dataFile);
    const Values after = valuesOf(stored());
    for (const LineEffect& effect : effectsOf(preview.lines, LineOutcome::Pending)) {
        SCOPED_TRACE(effect.line);
        EXPECT_EQ(after[static_cast<std::size_t>(effect.employeeIndex)]
                       [static_cast<std::size_t>(effect.position)],
                  std::make_pair(effect.hoursAfter, effect.rateAfter));
    }
}

// A real pass killed at random points: once the journal is opened again, the last run is either
// applied with the company holding its after values, or not applied with the before values.
TEST_F(PostingJournalTest, JournalAndCompanyAgreeAfterKillsAtRandomPoints) {
    // 400 employees, numbered from 1000 in the file, each with two payment lines.
    makeCompanyOf(400, {{10, 8.5, 8.5, 0}, {20, 12.5, 12.5, 0}});
    // 800 lines, with hours round*10+rate (21 and 22 in round 2), so every round sets values no
    // earlier round left.
    const auto fileFor = [&](int round) {
        QByteArray file;
        for (int i = 0; i < 400; ++i) {
            for (int rate = 1; rate <= 2; ++rate) {
                file += QByteArray::number(1000 + i) + ',' + QByteArray::number(rate) + ',' +
                        QByteArray::number(round * 10 + rate) + "\r\n";
            }
        }
        return writeFile("APAY.TXT", file);
    };
    QElapsedTimer timer;
    timer.start();
    // A complete run is timed first so the kill delays can be scaled to it.
    ASSERT_EQ(quelm::testing::runQuelmPayroll({"pass", fileFor(1), "--yes"}).exitCode, 0);
    const qint64 runTime = timer.elapsed();

    // A fixed seed repeats the same kill points on every test run.
    std::mt19937 random(20261213);
    // Delays go up to 1.25 times the run time, so some kills land after the run has finished.
    std::uniform_int_distribution<qint64> killAfter(0, runTime + runTime / 4);
    int applied = 0;
    int notApplied = 0;
    for (int round = 2; round < 24; ++round) {
        SCOPED_TRACE(round);
        const Values before = valuesOf(stored());
        const std::size_t runsBefore = journal()->runs().size();
        QProcess process;
        quelm::testing::startBuiltProgram(process, "quelm-payroll",
                                          {"pass", fileFor(round), "--yes"});
        QThread::msleep(static_cast<unsigned long>(killAfter(random)));
        process.kill();
        process.waitForFinished(60000);

        settle();
        const Values now = valuesOf(stored());
        const std::vector<JournalRun> runs = journal()->runs();
        // runs() lists the newest run first, which this check relies on; no new run, or a
        // NotApplied one, must leave the company exactly as before.
        if (runs.size() == runsBefore || runs.front().state != RunState::Applied) {
            // Killed before the run was recorded, or settled as not applied.
            ++notApplied;
            ASSERT_TRUE(runs.size() == runsBefore || runs.front().state == RunState::NotApplied);
            ASSERT_EQ(now, before);
            continue;
        }
        ++applied;
        // An applied run must have every posted line's after values in the company.
        for (const LineEffect& effect :
             effectsOf(journal()->changes(runs.front().run), LineOutcome::Posted)) {
            ASSERT_EQ(now[static_cast<std::size_t>(effect.employeeIndex)]
                         [static_cast<std::size_t>(effect.position)],
                      std::make_pair(effect.hoursAfter, effect.rateAfter));
        }
    }
    // Shows how the kills split between the two outcomes.
    std::cout << "killed runs: " << applied << " applied, " << notApplied << " not applied\n";
}

}  // namespace
}  // namespace quelm::link::testing
