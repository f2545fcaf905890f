/*
 * Checks that LongStringArgument places a header before its text, and that readTextArgument copies
 * text up to its first NUL, giving empty for null.
 */
#include "common/export_abi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace quelm {
namespace {

TEST(LongStringArgumentTest, LaysOutReferenceCountLengthTextAndNul) {
    const LongStringArgument argument("C:\\data\\APAY.TXT");
    const char* text = argument.pointer();
    std::int32_t referenceCount = 0;
    std::int32_t length = 0;
    // A 4-byte reference count of -1 sits 8 bytes before the text and the 4-byte length right
    // before it; 16 counts each backslash once.
    std::memcpy(&referenceCount, text - 8, 4);
    std::memcpy(&length, text - 4, 4);
    EXPECT_EQ(referenceCount, -1);
    EXPECT_EQ(length, 16);
    EXPECT_STREQ(text, "C:\\data\\APAY.TXT");
}

TEST(ReadTextArgumentTest, NullIsEmptyAndTextIsCopiedUpToItsNul) {
    EXPECT_TRUE(readTextArgument(nullptr).isEmpty());
    const LongStringArgument empty{QByteArray()};
    EXPECT_TRUE(readTextArgument(empty.pointer()).isEmpty());

    char buffer[] = "abc\0def";
    const QByteArray copy = readTextArgument(buffer);
    // Changing the buffer after the call leaves the result as it was, so it holds a copy.
    buffer[0] = 'x';
    EXPECT_EQ(copy, "abc");
}

}  // namespace
}  // namespace quelm
