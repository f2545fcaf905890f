#include "export/hours_text.h"
#include "common/error.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace quelm::exporting {
namespace {

struct HoursCase {
    double seconds;
    const char* text;
};

class HoursTextTest : public ::testing::TestWithParam<HoursCase> {};

TEST_P(HoursTextTest, GivesWholeHoursAndHundredths) {
    EXPECT_EQ(HoursText(GetParam().seconds), QLatin1String(GetParam().text))
        << GetParam().seconds << " s";
}

// Worked out by hand: hours, then the remaining seconds rounded to minutes (half a minute up),
// then minutes * 100 / 60 truncated.
INSTANTIATE_TEST_SUITE_P(
    ByHand, HoursTextTest,
    ::testing::Values(
        // The minute table.
        HoursCase{60, "000.01"}, HoursCase{600, "000.16"}, HoursCase{900, "000.25"},
        HoursCase{1200, "000.33"}, HoursCase{1800, "000.50"}, HoursCase{2400, "000.66"},
        HoursCase{2700, "000.75"}, HoursCase{3540, "000.98"},
        HoursCase{7 * 3600 + 30 * 60, "007.50"}, HoursCase{37 * 3600 + 20 * 60, "037.33"},
        HoursCase{4 * 3600 + 15 * 60, "004.25"},
        // Zero and below.
        HoursCase{0, "000.00"}, HoursCase{-1, "--.--"}, HoursCase{-3600, "--.--"},
        // Rounding edges: 29 s stays down, 30 s goes up, 59:30 and over make a whole hour.
        HoursCase{29, "000.00"}, HoursCase{30, "000.01"}, HoursCase{89, "000.01"},
        HoursCase{90, "000.03"}, HoursCase{3569, "000.98"}, HoursCase{3570, "001.00"},
        HoursCase{35999, "010.00"}, HoursCase{35969, "009.98"},
        // Hundreds of hours keep three digits and more; 10000 hours drop the fraction.
        HoursCase{123 * 3600 + 45 * 60, "123.75"}, HoursCase{9999 * 3600 + 59 * 60, "9999.98"},
        HoursCase{9999 * 3600 + 59 * 60 + 30, "10000"}, HoursCase{36000000, "10000"},
        HoursCase{36000000 + 1799, "10000"}, HoursCase{123456.0 * 3600, "123456"},
        // Ten digits fill the field.
        HoursCase{9999999999.0 * 3600, "9999999999"}));

TEST(HoursTextLocale, WritesAFullStopWhateverTheDecimalSeparator) {
    const char* const german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QString text = HoursText(37.5 * 3600);
    std::setlocale(LC_NUMERIC, "C");
    if (german == nullptr) {
        GTEST_SKIP() << "no locale de_DE.UTF-8 here: scripts/setup generates it";
    }
    EXPECT_EQ(text, QLatin1String("037.50"));
}

TEST(HoursTextRange, RefusesTotalsThatCannotBeCountedInHours) {
    EXPECT_THROW(HoursText(std::numeric_limits<double>::infinity()), Error);
    EXPECT_THROW(HoursText(1e30), Error);
    // Ten billion hours need eleven characters: cut to ten they would read as a tenth of it.
    EXPECT_THROW(HoursText(1e10 * 3600), Error);
    EXPECT_THROW(HoursText(9999999999.0 * 3600 + 3570), Error);
}

}  // namespace
}  // namespace quelm::exporting
