#include "platform/ui/qt/environment_message_seam.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

// The seam every program speaks through: with QUELM_MESSAGES=console its boxes are lines on
// stderr, answered from QUELM_ANSWERS; the choice follows the environment at each box.
TEST(EnvironmentMessageSeamTest, OnTheConsoleBoxesAreLinesAnsweredFromTheList) {
    qputenv("QUELM_MESSAGES", "console");
    qputenv("QUELM_ANSWERS", "retry,cancel");
    EnvironmentMessageSeam seam;
    const Message box{MessageKind::Error,
                      "Held",
                      {},
                      MessageButton::Retry | MessageButton::Cancel,
                      MessageButton::Retry};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(seam.show(box), MessageButton::Retry);
    EXPECT_EQ(seam.show(box), MessageButton::Cancel);
    EXPECT_EQ(seam.show(box), MessageButton::Retry) << "the list is used up: the default";
    seam.information("Done");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: Held\nerror: Held\nerror: Held\ninformation: Done\n");
    EXPECT_TRUE(EnvironmentMessageSeam::onConsole());
    qunsetenv("QUELM_MESSAGES");
    qunsetenv("QUELM_ANSWERS");
    EXPECT_FALSE(EnvironmentMessageSeam::onConsole());
}

}  // namespace
}  // namespace quelm
