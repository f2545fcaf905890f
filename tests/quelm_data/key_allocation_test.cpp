/*
 * Runs the key_allocation_helper program as separate processes on one database, so that key
 * allocation is checked between real programs rather than between tables of one session. The
 * fixture starts the CLOCKS row of dbinc at next key 1, so after N allocations the next value is N
 * + 1 and the keys handed out are exactly 1 to N. The later tests hold that row in edit through
 * HeldTable and check how an Append waits, prompts, and then gives up or retries.
 */
#include "tests/quelm_data/quelm_data_fixture.h"
#include "tests/support/error_text.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>

namespace quelm::data {
namespace {

using quelm::testing::errorTextOf;

// Key allocation between real programs: the key row's record lock is all that keeps them apart.
class KeyAllocationTest : public testing::QuelmDataBackendTest {};

// Each helper appends 500 records, so the two together must hand out the keys 1 to 1000 with no
// gap or repeat, leaving NextVal at 1001.
TEST_P(KeyAllocationTest, TwoProgramsAddingAtOnceNeverShareAKey) {
    constexpr int kEach = 500;
    QProcess first;
    QProcess second;
    const QString helper = quelm::testing::builtProgram(QStringLiteral("key_allocation_helper"));
    // Both processes are started before either is waited for, so that their appends overlap.
    for (QProcess* process : {&first, &second}) {
        process->start(helper,
                       {databaseAddress(), QStringLiteral("clocks"), QString::number(kEach)});
    }
    QSet<qint64> keys;
    for (QProcess* process : {&first, &second}) {
        // Waits at most 300000 ms, five minutes, for each process.
        ASSERT_TRUE(process->waitForFinished(300000));
        ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        // The output is trimmed first, so the final newline does not add an empty trailing entry
        // to the split.
        const QList<QByteArray> lines = process->readAllStandardOutput().trimmed().split('\n');
        EXPECT_EQ(lines.size(), kEach);
        for (const QByteArray& line : lines) {
            keys.insert(line.toLongLong());
        }
    }
    // The set merges repeated keys, so a size of 1000 means no key was given out twice; with the
    // minimum 1 and the maximum 1000 it also means there was no gap.
    EXPECT_EQ(keys.size(), 2 * kEach);
    EXPECT_EQ(*std::min_element(keys.begin(), keys.end()), 1);
    EXPECT_EQ(*std::max_element(keys.begin(), keys.end()), 2 * kEach);
    EXPECT_EQ(nextValue(QStringLiteral("CLOCKS")), 2 * kEach + 1);
    // Checks the stored rows too, not only what the helpers printed.
    EXPECT_EQ(select(QStringLiteral("clocks.db"),
                     QStringLiteral("SELECT count(DISTINCT ClockNo) FROM clocks")),
              (QList<QVariantList>{{qint64{2 * kEach}}}));
}

// With the real clock: another program holds the key row in edit, so the allocation retries
// without a word for 3 seconds before it asks; Cancel gives up the new record.
TEST_P(KeyAllocationTest, AKeyRowHeldElsewhereIsWaitedForThreeSecondsThenAskedAbout) {
    // The CLOCKS row of dbinc is held in edit by HeldTable for as long as held lives.
    db::testing::HeldTable held(databaseAddress(), QStringLiteral("dbinc"), QStringLiteral("edit"),
                                QStringLiteral("CLOCKS"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    auto table = openTable(QStringLiteral("clocks"));
    // Swaps the fixture's manual clock for a steady clock, so that the 3 seconds pass in real
    // time.
    table->setRetryClock(steadyRetryClock());
    // Clears the fixture's hook, which would otherwise advance the manual clock at each
    // pending-message point.
    messages.onProcessPendingMessages({});
    QElapsedTimer timer;
    qint64 askedAfter = -1;
    // Records how long after timer.start() the prompt appeared.
    messages.onShow([&](const Message&) { askedAfter = timer.elapsed(); });
    messages.answerNext(MessageButton::Cancel);
    timer.start();
    EXPECT_EQ(errorTextOf([&] { table->Append(); }),
              QStringLiteral("TATable.DoOnNewRecord - Adding Record Failed"));
    EXPECT_GE(askedAfter, 3000);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().at(0).kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown().at(0).text,
              QStringLiteral("PLAInc - Adding Record, System Tempararily Busy"));
    EXPECT_EQ(messages.shown().at(0).buttons, MessageButton::Retry | MessageButton::Cancel);
    EXPECT_GT(messages.pendingMessagePoints(), 1);  // silent retries kept the program alive
    // After Cancel the new record is dropped: the table is back in Browse, nothing was added, and
    // NextVal for CLOCKS is still 1.
    EXPECT_EQ(table->State(), db::DataSetState::Browse);
    EXPECT_EQ(table->RecordCount(), 0);
    EXPECT_EQ(nextValue(QStringLiteral("CLOCKS")), 1);
}

// Here the fixture's manual clock stays in place, so the busy prompt arrives after a few
// pending-message points rather than after real seconds.
TEST_P(KeyAllocationTest, RetryAfterTheOtherProgramLetsGoTakesTheNextKey) {
    db::testing::HeldTable held(databaseAddress(), QStringLiteral("dbinc"), QStringLiteral("edit"),
                                QStringLiteral("CLOCKS"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    auto table = openTable(QStringLiteral("clocks"));
    // The row is released inside the prompt handler, so it is free by the time the scripted Retry
    // answer takes effect.
    messages.onShow([&held](const Message&) { EXPECT_TRUE(held.release()); });
    messages.answerNext(MessageButton::Retry);
    table->Append();
    table->Post();
    EXPECT_EQ(table->Fields(0).AsInteger(), 1);
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(nextValue(QStringLiteral("CLOCKS")), 2);
}

// Instantiates the tests once for each backend.
QUELM_ON_BOTH_BACKENDS(KeyAllocationTest);

}  // namespace
}  // namespace quelm::data
