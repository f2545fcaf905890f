/*
 * Tests the console message seam, which writes each message box as one line on stderr prefixed
 * with its kind, and answers boxes from a set answer or from a list of answers. It also tests the
 * helpers that read those settings from the environment. Stderr is redirected to a temporary file
 * at the descriptor level, so the seam's writes can be compared exactly.
 */
#include "platform/ui/console_message_seam.h"
#include "platform/ui/message_environment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryFile>

#include <unistd.h>
#include <cstdio>

namespace quelm {
namespace {

// Captures what the seam writes to stderr during one call.
QString capturedStderr(const std::function<void()>& action) {
    QTemporaryFile capture;
    EXPECT_TRUE(capture.open());
    // Flushing before the swap keeps earlier buffered output out of the capture; flushing after
    // the action puts the seam's buffered writes into the file before stderr is restored.
    std::fflush(stderr);
    // A copy of the real stderr descriptor is kept so that it can be put back and then closed.
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    action();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    QFile reread(capture.fileName());
    EXPECT_TRUE(reread.open(QIODevice::ReadOnly));
    return QString::fromUtf8(reread.readAll());
}

// A carriage return inside the text becomes a space, so each box stays on one line.
TEST(ConsoleMessageSeamTest, BoxesBecomeOneLineOnStderrNamedByKind) {
    ConsoleMessageSeam seam;
    const QString text = capturedStderr([&] {
        seam.error("Input file does not exist.\r/tmp/a.txt");
        seam.information("Payroll Export to Sage Complete");
    });
    EXPECT_EQ(text,
              "error: Input file does not exist. /tmp/a.txt\n"
              "information: Payroll Export to Sage Complete\n");
}

// With no answer set, a question takes its default; the set Yes is taken only by a box that offers
// Yes, so the Retry/Cancel box still gets its default, Retry.
TEST(ConsoleMessageSeamTest, QuestionsTakeTheSetAnswerOnlyWhenOffered) {
    ConsoleMessageSeam seam;
    capturedStderr([&] {
        EXPECT_EQ(seam.question("OK to delete", MessageButton::Yes | MessageButton::No,
                                MessageButton::No),
                  MessageButton::No);
        seam.setQuestionAnswer(MessageButton::Yes);
        EXPECT_EQ(seam.question("OK to delete", MessageButton::Yes | MessageButton::No,
                                MessageButton::No),
                  MessageButton::Yes);
        EXPECT_EQ(seam.question("Retry?", MessageButton::Retry | MessageButton::Cancel,
                                MessageButton::Retry),
                  MessageButton::Retry);
    });
}

TEST(ConsoleMessageSeamTest, BoxesWithAChoiceTakeTheListedAnswersInOrder) {
    ConsoleMessageSeam seam;
    seam.setAnswers({MessageButton::Retry, MessageButton::Yes, MessageButton::Cancel});
    const QString text = capturedStderr([&] {
        // A box with only OK takes nothing from the list, so the first box with a choice gets
        // Retry.
        seam.error("Only OK: takes no answer");
        const Message retryBox{MessageKind::Error,
                               "Held",
                               {},
                               MessageButton::Retry | MessageButton::Cancel,
                               MessageButton::Cancel};
        EXPECT_EQ(seam.show(retryBox), MessageButton::Retry);
        EXPECT_EQ(seam.show(retryBox), MessageButton::Cancel) << "yes is no button of this box";
        EXPECT_EQ(seam.show(retryBox), MessageButton::Cancel);
        EXPECT_EQ(
            seam.question("Install?", MessageButton::Yes | MessageButton::No, MessageButton::No),
            MessageButton::No)
            << "the list is used up: the default";
    });
    EXPECT_EQ(text,
              "error: Only OK: takes no answer\nerror: Held\nerror: Held\nerror: Held\n"
              "question: Install?\n");
}

TEST(MessageEnvironmentTest, AnswersAreButtonNamesInAnyCase) {
    // Answers are comma-separated and trimmed; the unknown name maybe keeps its place as None
    // rather than being dropped.
    qputenv("QUELM_ANSWERS", " Retry ,cancel,maybe,YES");
    EXPECT_EQ(answersFromEnvironment(),
              (QList<MessageButton>{MessageButton::Retry, MessageButton::Cancel,
                                    MessageButton::None, MessageButton::Yes}));
    // Each variable is unset again so that later tests see the environment unchanged.
    qunsetenv("QUELM_ANSWERS");
    EXPECT_TRUE(answersFromEnvironment().isEmpty());
    qputenv("QUELM_MESSAGES", "console");
    EXPECT_TRUE(consoleMessagesChosen());
    qputenv("QUELM_MESSAGES", "windows");
    EXPECT_FALSE(consoleMessagesChosen());
    qunsetenv("QUELM_MESSAGES");
}

}  // namespace
}  // namespace quelm
