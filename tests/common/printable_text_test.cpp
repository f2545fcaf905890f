/*
 * Checks printableText: letters beyond ASCII stay as they are, new line and tab stay, and other
 * control characters, among them carriage return, DEL and 0x9b, become \x with two lower-case hex
 * digits.
 */
#include "common/printable_text.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

TEST(PrintableTextTest, ControlCharactersAreShownEscapedAndTheRestAsItIs) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("W1 Gr\u00FC\u00DFe \u20AC"), QStringLiteral("W1 Gr\u00FC\u00DFe \u20AC")},
        {QStringLiteral("A\x1b[2J"), QStringLiteral("A\\x1b[2J")},
        {QStringLiteral("one\ntwo\tthree\r"), QStringLiteral("one\ntwo\tthree\\x0d")},
        {QString(QChar(0)) + QStringLiteral("\u007F\u009B"), QStringLiteral("\\x00\\x7f\\x9b")},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(printableText(test.text), test.shown);
    }
}

}  // namespace
}  // namespace quelm
