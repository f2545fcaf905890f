/*
 * Checks day numbers counted from 30 December 1899 in both directions, the fraction of a day that
 * a time of day adds, and the date formats ApplyDateFormats sets, which parseDateTime then reads
 * by.
 */
#include "common/day_numbers.h"
#include "common/format_settings.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

struct DayCase {
    QDate date;
    int day;
};

class DayNumberTest : public ::testing::TestWithParam<DayCase> {};

// Each case must turn into its number and back into the same date.
TEST_P(DayNumberTest, CountsFromTheLastDaysOf1899BothWays) {
    EXPECT_EQ(dayNumber(GetParam().date), GetParam().day);
    EXPECT_EQ(dateFromDayNumber(GetParam().day), GetParam().date);
}

// Day 0 is 30 December 1899 and earlier dates go negative; 1 March 1900 is 61, as 31 December is
// 1, 31 January 32 and 28 February 60, with no 29 February in 1900.
INSTANTIATE_TEST_SUITE_P(Dates, DayNumberTest,
                         ::testing::Values(DayCase{QDate(1899, 12, 30), 0},
                                           DayCase{QDate(1899, 12, 29), -1},
                                           DayCase{QDate(1900, 3, 1), 61},
                                           DayCase{QDate(2000, 1, 1), 36526},
                                           DayCase{QDate(2026, 2, 26), 46079}),
                         [](const ::testing::TestParamInfo<DayCase>& caseInfo) {
                             // Case names such as 18991230 identify each date.
                             return caseInfo.param.date.toString("yyyyMMdd").toStdString();
                         });

TEST(DateTimeNumberTest, TimeOfDayIsTheFractionOfTheDay) {
    const QDateTime when(QDate(2026, 2, 26), QTime(6, 0));
    // 6:00 is a quarter of a day, so day 46079 plus 0.25.
    EXPECT_DOUBLE_EQ(dateTimeNumber(when), 46079.25);
    EXPECT_EQ(dateTimeFromNumber(46079.25), when);
}

TEST(ApplyDateFormatsTest, ForcesTheSystemFormats) {
    // The formats are set into shared settings, so parsing depends on this call coming first.
    ApplyDateFormats();
    const FormatSettings& settings = formatSettings();
    EXPECT_EQ(settings.shortDateFormat, "dd/MM/yyyy");
    EXPECT_EQ(settings.dateSeparator, "/");
    EXPECT_EQ(settings.longDateFormat, "dd MMMM yyyy");
    EXPECT_EQ(settings.timeSeparator, ":");
    EXPECT_EQ(settings.shortTimeFormat, "hh:mm");
    EXPECT_EQ(settings.longTimeFormat, "hh:mm:ss");
    EXPECT_TRUE(settings.amString.isEmpty());
    EXPECT_TRUE(settings.pmString.isEmpty());
}

TEST(ParseDateTimeTest, ReadsDayFirstDatesWithOrWithoutTime) {
    ApplyDateFormats();
    EXPECT_EQ(parseDateTime("26/02/2026 06:12"), QDateTime(QDate(2026, 2, 26), QTime(6, 12)));
    EXPECT_EQ(parseDateTime("01/03/2026"), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // Year-first text and 31 February are rejected rather than read or rolled over.
    EXPECT_FALSE(parseDateTime("2026-02-26").isValid());
    EXPECT_FALSE(parseDateTime("31/02/2026").isValid());
}

}  // namespace
}  // namespace quelm
