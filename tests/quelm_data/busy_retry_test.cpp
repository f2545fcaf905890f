/*
 * Tests runWithBusyRetry with a scripted message seam and a manual clock, so time passes only when
 * the retry loop calls the seam's pending-messages point. An operation that throws a record-locked
 * engine error is retried silently until three seconds have passed; then a Retry/Cancel warning
 * decides whether to go on. attempts counts every call of the operation, so each test can trace
 * how many tries a path makes.
 */
#include "quelm_data/busy_retry.h"
#include "common/error.h"
#include "platform/db/engine_error.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/quelm_data/quelm_data_fixture.h"

#include <gtest/gtest.h>

namespace quelm::data {
namespace {

// Every pending-messages point lets a second pass, so the 3 seconds run out on the 4th failure.
class BusyRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        messages.onProcessPendingMessages([this] { clock.advance(std::chrono::seconds(1)); });
    }

    bool run(const std::function<void()>& operation) {
        return runWithBusyRetry(messages, clock, QStringLiteral("Busy prompt"), operation);
    }

    // Fails with an engine error until the given attempt.
    std::function<void()> failingUntil(int succeedingAttempt) {
        return [this, succeedingAttempt] {
            // The count goes up before the check, so failingUntil(1) succeeds on the first call
            // and failingUntil(4) fails three times.
            if (++attempts < succeedingAttempt) {
                throw db::EngineError(db::EngineErrorCode::RecordLocked, QStringLiteral("busy"));
            }
        };
    }

    ScriptedMessageSeam messages;
    testing::ManualClock clock;
    int attempts = 0;
};

TEST_F(BusyRetryTest, AnOperationThatSucceedsRunsOnceAndShowsNothing) {
    EXPECT_TRUE(run(failingUntil(1)));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(messages.pendingMessagePoints(), 0);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(BusyRetryTest, FailuresAreRetriedSilentlyForThreeSeconds) {
    EXPECT_TRUE(run(failingUntil(4)));
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(messages.pendingMessagePoints(), 3);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(BusyRetryTest, AfterThreeSecondsTheWarningOffersRetryAndCancel) {
    messages.answerNext(MessageButton::Cancel);
    EXPECT_FALSE(run(failingUntil(1000)));
    EXPECT_EQ(attempts, 4);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().at(0).kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown().at(0).text, QStringLiteral("Busy prompt"));
    EXPECT_EQ(messages.shown().at(0).buttons, MessageButton::Retry | MessageButton::Cancel);
}

TEST_F(BusyRetryTest, RetryGivesThreeMoreSecondsOfSilentRetries) {
    messages.answerNext(MessageButton::Retry);
    messages.answerNext(MessageButton::Cancel);
    EXPECT_FALSE(run(failingUntil(1000)));
    // Four tries, Retry, four more tries, then Cancel on the second warning: eight attempts and
    // two warnings.
    EXPECT_EQ(attempts, 8);
    EXPECT_EQ(messages.shown().size(), 2);

    // Attempts and messages are reset but the clock is not; the warning is still expected after
    // four failures in this run.
    attempts = 0;
    messages.clear();
    messages.answerNext(MessageButton::Retry);
    // Tries 1 to 4 fail, Retry is chosen, try 5 fails and try 6 succeeds.
    EXPECT_TRUE(run(failingUntil(6)));
    EXPECT_EQ(messages.shown().size(), 1);
}

TEST_F(BusyRetryTest, OtherErrorsPassAtOnce) {
    // A non-engine error leaves at once, before any pending-messages point or warning.
    EXPECT_THROW(run([] { throw Error(QStringLiteral("not the engine")); }), Error);
    EXPECT_EQ(messages.pendingMessagePoints(), 0);
    EXPECT_TRUE(messages.shown().isEmpty());
}

}  // namespace
}  // namespace quelm::data
