/*
 * Checks both directions of the Windows-1252 conversion: bytes 0x80 to 0x9F map to characters
 * Latin-1 lacks, and characters outside the code page are written as question marks.
 */
#include "common/windows1252.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

TEST(Windows1252Test, MapsTheRangeThatDiffersFromLatin1) {
    const QByteArray bytes("\x80\x92\xA3\xE9 O'Neil", 11);
    const QString text = fromWindows1252(bytes);
    EXPECT_EQ(text, QString::fromUtf8("\u20ac\u2019\u00a3\u00e9 O'Neil"));
    EXPECT_EQ(toWindows1252(text), bytes);
}

TEST(Windows1252Test, WritesUnrepresentableCharactersAsQuestionMarks) {
    EXPECT_EQ(toWindows1252(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
}

}  // namespace
}  // namespace quelm
