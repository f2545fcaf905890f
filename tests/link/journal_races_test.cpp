// Two clerks at one company: undo, settling and posting from real second programs.
#include "link/journal_effects.h"
#include "link/journal_settle.h"
#include "link/payroll_access.h"
#include "link/posting_journal.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/store_connection.h"
#include "tests/link/journal_command_fixture.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <random>

namespace quelm::link::testing {
namespace {

using payroll::CompanyData;
using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;
using quelm::testing::startBuiltProgram;

constexpr int kWait = 120000;

// Reads the program's output until it has said `text`.
QString readUntil(QProcess& process, const QString& text) {
    QString out;
    while (!out.contains(text) && process.waitForReadyRead(kWait)) {
        out += QString::fromUtf8(process.readAllStandardOutput());
    }
    return out;
}

ProgramRun finished(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(kWait));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class JournalRacesTest : public JournalCommandFixture {
protected:
    // Another clerk's program holding the company's run lock, as a long pass does.
    std::unique_ptr<PayrollAccess> holdCompany() {
        auto payroll = std::make_unique<PayrollAccess>(payroll::storeConnectionFactory());
        payroll->createConnection();
        payroll->ConnectToDB(storePath(), "MANAGER", "secret");
        payroll->beginRun({});
        return payroll;
    }
    // Lets a started program reach the point where it waits for the company.
    static void letItWait() { QThread::msleep(1500); }
};

// An undo waiting behind another clerk's run reads what the company holds once that run ended:
// the other clerk's hours are kept, not overwritten with the values from before the undone run.
TEST_F(JournalRacesTest, AnUndoReadsTheCompanyOnlyOnceItHoldsIt) {
    writeSettings({{"DefaultRates", "0"}});
    post("123,1,5\r\n123,2,6\r\n");
    std::unique_ptr<PayrollAccess> other = holdCompany();
    QProcess undo;
    startBuiltProgram(undo, "quelm-payroll", {"undo", "1"});
    letItWait();
    other->writeLine(0, 0, 8, 9);  // the other clerk sets line 1 of employee 123
    other->endRun();
    other->DisconnectDB();

    const ProgramRun result = finished(undo);
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("changed since; holds 8 hours")) << result.out.toStdString();
    const CompanyData now = stored();
    EXPECT_EQ(now.employees[0].payments[0].hours, 8);  // the other clerk's value
    EXPECT_EQ(now.employees[0].payments[1].hours, 2);  // restored
    const QJsonObject undoRun =
        jsonOf(runQuelmPayroll({"history", "2", "--json"}))["changes"][0].toObject();
    EXPECT_EQ(undoRun["hours_before"].toDouble(), 8);  // what the company held, as recorded
}

// Of two clerks undoing one run at once, one undoes it and the other is told it is undone.
TEST_F(JournalRacesTest, TwoUndosOfOneRunAtOnceUndoItOnce) {
    post("123,1,5\r\n");
    std::unique_ptr<PayrollAccess> other = holdCompany();
    QProcess first;
    QProcess second;
    startBuiltProgram(first, "quelm-payroll", {"undo", "1"});
    startBuiltProgram(second, "quelm-payroll", {"undo", "1"});
    letItWait();
    other->endRun();
    other->DisconnectDB();

    const ProgramRun results[] = {finished(first), finished(second)};
    QList<int> exits{results[0].exitCode, results[1].exitCode};
    std::sort(exits.begin(), exits.end());
    EXPECT_EQ(exits, (QList<int>{0, 2})) << results[0].err.toStdString() << "\n"
                                         << results[1].err.toStdString();
    for (const ProgramRun& result : results) {
        if (result.exitCode == 2) {
            EXPECT_TRUE(result.err.contains("Run 1 was already undone"))
                << result.err.toStdString();
        }
    }
    EXPECT_EQ(runStates(), "2 applied, 1 undone");
    EXPECT_EQ(stored().employees[0].payments[0].hours, 1);
}

// A pending run whose program is still making it (with Debug, without holding the company) is
// left alone by everyone else; once its program is gone, it is settled.
TEST_F(JournalRacesTest, ARunIsSettledOnlyOnceItsProgramNoLongerMakesIt) {
    // Employee 123 (reference 1, index 0): hours of its first two payment lines.
    const auto lineOf = [](int line, double before, double after, double rate) {
        JournalChange change;
        change.line = line;
        change.employee = 1;
        change.employeeIndex = 0;
        change.position = line - 1;
        change.paymentReference = line * 10;
        change.hoursBefore = before;
        change.hoursAfter = after;
        change.rateBefore = change.rateAfter = rate;
        return change;
    };
    auto making = PostingJournal::open(storePath());
    const std::int64_t pending =
        making->recordPending({}, {lineOf(1, 1, 5, 9), lineOf(2, 2, 6, 13)});
    // Its first line stored, the second still to come.
    PayrollAccess payroll(payroll::storeConnectionFactory());
    payroll.createConnection();
    payroll.ConnectToDB(storePath(), "MANAGER", "secret");
    payroll.writeLine(0, 0, 5, 9);

    for (const char* command : {"history", "undo"}) {
        SCOPED_TRACE(command);
        runQuelmPayroll({command});
        EXPECT_EQ(PostingJournal::openIfPresent(storePath())->run(pending)->state,
                  RunState::Pending);
        EXPECT_EQ(stored().employees[0].payments[0].hours, 5);
    }
    payroll.writeLine(0, 1, 6, 13);
    EXPECT_TRUE(making->finish(pending, RunState::Applied, 2, {}));
    payroll.DisconnectDB();
    EXPECT_EQ(runStates(), "1 applied");

    // A run left pending by a program that is gone is settled: the company never took it.
    making->recordPending({}, {lineOf(1, 5, 7, 9)});
    making.reset();
    EXPECT_EQ(runStates(), "2 not applied, 1 applied");
    EXPECT_EQ(stored().employees[0].payments[0].hours, 5);
}

// With Debug each employee is stored on its own. Another program's history while such a run
// posts changes nothing, and a run killed anywhere is settled whole: the company holds the
// values from before it, also where the file sets a payment line twice.
TEST_F(JournalRacesTest, ADebugRunIsNeitherSettledWhileItPostsNorHalfKeptWhenKilled) {
    makeCompanyOf(150, {{10, 8.5, 8.5, 1}, {20, 13, 11, 1}});
    writeSettings({{"Debug", "1"}, {"DefaultRates", "1"}});
    const auto fileFor = [&](int round) {
        QByteArray file;
        for (int i = 0; i < 150; ++i) {
            const QByteArray works = QByteArray::number(1000 + i);
            // Rate 2 twice: a kill between the two leaves the first line's value.
            file += works + ",2," + QByteArray::number(round) + "\r\n" + works + ",1," +
                    QByteArray::number(round + 1) + "\r\n" + works + ",2," +
                    QByteArray::number(round + 2) + "\r\n";
        }
        return writeFile(QStringLiteral("ROUND%1.TXT").arg(round), file);
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUELM_MESSAGES", "console");

    QProcess posting;
    startBuiltProgram(posting, "quelm-payroll", {"pass", fileFor(10), "--yes"},
                      {.environment = environment});
    // Once the run is recorded, it is posting employee by employee.
    for (int tries = 0; tries < 600; ++tries) {
        const auto journal = PostingJournal::openIfPresent(storePath());
        if (journal && !journal->pendingRuns().empty()) {
            break;
        }
        QThread::msleep(50);
    }
    const ProgramRun history = runQuelmPayroll({"history", "--json"});
    EXPECT_EQ(history.exitCode, 0) << history.err.toStdString();
    const ProgramRun passed = finished(posting);
    ASSERT_EQ(passed.exitCode, 0) << passed.err.toStdString();
    ASSERT_EQ(runStates(), "1 applied");
    for (const auto& employee : stored().employees) {
        ASSERT_EQ(employee.payments[0].hours, 11);
        ASSERT_EQ(employee.payments[1].hours, 12);
    }

    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> killAfter(100, 2500);
    for (int round = 20; round < 26; ++round) {
        SCOPED_TRACE(round);
        const CompanyData before = stored();
        const qsizetype runsBefore =
            jsonOf(runQuelmPayroll({"history", "--json"}))["runs"].toArray().size();
        QProcess killed;
        startBuiltProgram(killed, "quelm-payroll", {"pass", fileFor(round), "--yes"},
                          {.environment = environment});
        QThread::msleep(static_cast<unsigned long>(killAfter(random)));
        killed.kill();
        killed.waitForFinished(kWait);
        const QJsonArray runs = jsonOf(runQuelmPayroll({"history", "--json"}))["runs"].toArray();
        const QString state = runs[0]["state"].toString();
        if (runs.size() > runsBefore && state == QLatin1String("applied")) {
            for (const auto& employee : stored().employees) {
                ASSERT_EQ(employee.payments[1].hours, round + 2);
            }
        } else {
            ASSERT_EQ(stored(), before) << state.toStdString();
        }
    }
}

// Asked on a terminal whether to post a stale file, pass does not hold the company while the
// clerk thinks: another clerk's pass goes through meanwhile.
TEST_F(JournalRacesTest, AQuestionOnATerminalDoesNotHoldTheCompany) {
    post("123,1,5\r\n");
    QProcess asking;
    startBuiltProgram(asking, "quelm-payroll", {"pass", dataFile},
                      {.startedThrough = {"python3", "-c",
                                          "import pty, sys; "
                                          "sys.exit(pty.spawn(sys.argv[1:]) >> 8)"},
                       .keepInputOpen = true});
    ASSERT_TRUE(readUntil(asking, "Post this file anyway?").contains("Post this file anyway?"));
    const ProgramRun other =
        runQuelmPayroll({"pass", writeFile("OTHER.TXT", "AB12,2,4\r\n"), "--yes"});
    EXPECT_EQ(other.exitCode, 0) << other.err.toStdString();
    asking.write("y\n");
    ASSERT_TRUE(asking.waitForBytesWritten(kWait));
    asking.closeWriteChannel();
    const ProgramRun answered = finished(asking);
    EXPECT_EQ(answered.exitCode, 0) << answered.out.toStdString() << answered.err.toStdString();
    EXPECT_EQ(runStates(), "3 applied, 2 applied, 1 applied");
}

}  // namespace
}  // namespace quelm::link::testing
