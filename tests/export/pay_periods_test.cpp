#include "export/pay_periods.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

namespace quelm::exporting {
namespace {

using quelm::testing::errorTextOf;
using quelm::testing::kNoError;
namespace Kind = PayPeriodKind;

QDate on(const char* iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

QString iso(const QDate& date) {
    return date.toString(Qt::ISODate);
}

// Every expected date below was read off a calendar, not computed by the code under test.

TEST(DayNumberTest, OutOfRangeMonthsAndDaysAreNormalised) {
    const struct {
        qint32 year, month, day;
        const char* date;
    } cases[] = {
        {2021, 13, 1, "2022-01-01"}, {2021, 0, 15, "2020-12-15"},  {2021, -1, 15, "2020-11-15"},
        {2021, 25, 1, "2023-01-01"}, {2021, -12, 1, "2019-12-01"}, {2021, 1, 0, "2020-12-31"},
        {2021, 1, 32, "2021-02-01"}, {2020, 2, 30, "2020-03-01"},  {2021, 2, 30, "2021-03-02"},
        {2021, 3, 0, "2021-02-28"},  {2020, 3, 0, "2020-02-29"},   {1900, 3, 0, "1900-02-28"},
        {2000, 3, 0, "2000-02-29"},  {2021, 1, -30, "2020-12-01"}, {9999, 12, 31, "9999-12-31"},
        {1, 1, 1, "0001-01-01"},     {1899, 12, 30, "1899-12-30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso(DateOfDayNumber(DayNumber(c.year, c.month, c.day))), QLatin1String(c.date))
            << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST(DayNumberTest, CountsDaysConsecutivelyAndConvertsBothWays) {
    EXPECT_EQ(DayNumber(2021, 3, 1) - DayNumber(2021, 2, 28), 1);
    EXPECT_EQ(DayNumber(2020, 3, 1) - DayNumber(2020, 2, 28), 2);
    EXPECT_EQ(DayNumber(2022, 1, 1) - DayNumber(2021, 1, 1), 365);
    EXPECT_EQ(DayNumber(2001, 1, 1) - DayNumber(2000, 1, 1), 366);
    EXPECT_EQ(DayNumber(1901, 1, 1) - DayNumber(1900, 1, 1), 365);
    EXPECT_EQ(DayNumberOfDate(on("2021-06-14")), DayNumber(2021, 6, 14));
}

TEST(DayNumberTest, WeekdaysCountSundayAsSevenInIsoForm) {
    const struct {
        const char* date;
        qint32 weekday;  // 0 Sunday .. 6 Saturday
        qint32 iso;
    } cases[] = {
        {"2021-01-03", 0, 7}, {"2021-01-04", 1, 1}, {"2021-01-09", 6, 6},
        {"2021-04-02", 5, 5}, {"1899-12-30", 6, 6}, {"0001-01-01", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeekdayOfDayNumber(DayNumberOfDate(on(c.date))), c.weekday) << c.date;
        EXPECT_EQ(IsoWeekday(on(c.date)), c.iso) << c.date;
    }
}

TEST(DayNumberTest, ArithmeticOutsideTheRangeIsAnErrorNeverAWrappedNumber) {
    const std::function<void()> failures[] = {
        [] { DayNumber(2147483647, 1, 1); },
        [] { DayNumber(-2147483647, 1, 1); },
        [] { DayNumber(2021, 1, 2147483647); },
        [] { DateOfDayNumber(0); },
        [] { DateOfDayNumber(DayNumber(10000, 1, 1)); },
        [] { DayNumberOfDate(QDate()); },
        [] { PeriodDates(Kind::Weekly, 0, 2147483647, on("2021-01-01")); },
        [] { PeriodDates(Kind::MonthlyOnDate, 2147483647, 1, on("2021-01-01")); },
        // Far enough for 32 bits, but past the last year dates can hold.
        [] { PeriodDates(Kind::Weekly, 0, 600000, on("2021-01-01")); },
        [] { LastWeekdayOfMonth(2021, 2147483647, 1, 5); },
    };
    for (std::size_t i = 0; i < std::size(failures); ++i) {
        EXPECT_TRUE(
            errorTextOf(failures[i]).startsWith(QLatin1String("Date calculation out of range")))
            << "case " << i << ": " << errorTextOf(failures[i]).toStdString();
    }
    EXPECT_EQ(errorTextOf([] { DayNumber(9999, 12, 31); }), QLatin1String(kNoError));
}

TEST(LastWeekdayOfMonthTest, FindsTheLastChosenWeekdayOfTheOffsetMonth) {
    const struct {
        qint32 year, month, offset, weekday;
        const char* date;
    } cases[] = {
        {2020, 3, 0, 5, "2020-03-27"},   // last Friday of March 2020
        {2020, 3, 1, 5, "2020-04-24"},   // offset one month
        {2021, 5, 0, 7, "2021-05-30"},   // Sunday as 7
        {2021, 5, 0, 0, "2021-05-30"},   // and as 0
        {2021, 12, 1, 1, "2022-01-31"},  // the offset crosses the year
        {2021, 4, 0, 5, "2021-04-30"},   // the month's last day is the weekday
        {2021, 1, -1, 5, "2020-12-25"},  // a negative offset
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso(DateOfDayNumber(LastWeekdayOfMonth(c.year, c.month, c.offset, c.weekday))),
                  QLatin1String(c.date))
            << c.year << '-' << c.month << " offset " << c.offset << " weekday " << c.weekday;
    }
}

TEST(PayYearStartTest, PayYearsFollowOneAnotherFromTheReference) {
    const struct {
        qint32 kind, day;
        const char* date;
        const char* reference;
        const char* start;
    } cases[] = {
        // A date before the reference gives the reference.
        {Kind::Weekly, 0, "2020-01-01", "2020-04-06", "2020-04-06"},
        {Kind::MonthlyOnDate, 5, "2020-04-05", "2020-04-06", "2020-04-06"},
        // Weekly from Friday 2 April 2021: the Friday nearest each anniversary.
        {Kind::Weekly, 0, "2021-04-02", "2021-04-02", "2021-04-02"},
        {Kind::Weekly, 0, "2022-03-31", "2021-04-02", "2021-04-02"},
        {Kind::Weekly, 0, "2022-04-01", "2021-04-02", "2022-04-01"},  // 2 Apr 2022 a Saturday
        {Kind::Weekly, 0, "2023-06-14", "2021-04-02", "2023-03-31"},  // a Sunday: back two
        {Kind::Weekly, 0, "2024-04-04", "2021-04-02", "2023-03-31"},
        {Kind::Weekly, 0, "2024-04-05", "2021-04-02", "2024-04-05"},  // a Tuesday: on three
        {Kind::Weekly, 0, "2025-06-14", "2021-04-02", "2025-04-04"},  // a Wednesday: on two
        // A Friday reference whose anniversary is a Monday: 4 days on goes back 3.
        {Kind::Weekly, 0, "2021-06-14", "2019-04-05", "2021-04-02"},
        // A kind without periods follows the weekly rule.
        {9, 0, "2022-04-01", "2021-04-02", "2022-04-01"},
        // Fixed 364 days, drifting against the calendar.
        {Kind::BiWeekly, 0, "2021-06-14", "2020-01-06", "2021-01-04"},
        {Kind::FourWeekly, 0, "2022-01-03", "2020-01-06", "2022-01-03"},
        {Kind::FourWeekly, 0, "2022-01-02", "2020-01-06", "2021-01-04"},
        // Anniversaries of the reference's own month and day.
        {Kind::MonthlyOnDate, 5, "2021-06-14", "2020-04-06", "2021-04-06"},
        {Kind::CalendarMonthly, 0, "2021-04-05", "2020-04-06", "2020-04-06"},
        // 29 February: the anniversary in a common year is 1 March.
        {Kind::MonthlyOnDate, 28, "2021-02-28", "2020-02-29", "2020-02-29"},
        {Kind::MonthlyOnDate, 28, "2021-03-01", "2020-02-29", "2021-03-01"},
        {Kind::MonthlyOnDate, 28, "2024-02-28", "2020-02-29", "2023-03-01"},
        {Kind::MonthlyOnDate, 28, "2024-02-29", "2020-02-29", "2024-02-29"},
        // Last Friday: the day after the last Friday of March (reference on the 20th or later).
        {Kind::MonthlyLastDay, 5, "2021-03-26", "2020-03-28", "2020-03-28"},
        {Kind::MonthlyLastDay, 5, "2021-06-14", "2020-03-28", "2021-03-27"},
        // Reference in the 1st-19th: the day after the last Friday of the month before.
        {Kind::MonthlyLastDay, 5, "2022-04-29", "2021-05-01", "2021-05-01"},
        {Kind::MonthlyLastDay, 5, "2022-04-30", "2021-05-01", "2022-04-30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso(PayYearStart(c.kind, c.day, on(c.date), on(c.reference))),
                  QLatin1String(c.start))
            << "kind " << c.kind << " date " << c.date << " reference " << c.reference;
    }
}

TEST(PeriodDatesTest, EachKindGivesPeriodsThatMeetWithoutGaps) {
    const struct {
        qint32 kind, day, number;
        const char* payYearStart;
        const char* first;
        const char* last;
    } cases[] = {
        {Kind::Weekly, 0, 1, "2023-03-31", "2023-03-31", "2023-04-06"},
        {Kind::Weekly, 0, 53, "2023-03-31", "2024-03-29", "2024-04-04"},
        {Kind::BiWeekly, 0, 26, "2021-01-04", "2021-12-20", "2022-01-02"},
        {Kind::FourWeekly, 0, 13, "2021-01-04", "2021-12-06", "2022-01-02"},
        // Day 5 with a pay year from April.
        {Kind::MonthlyOnDate, 5, 1, "2021-04-06", "2021-04-06", "2021-05-05"},
        {Kind::MonthlyOnDate, 5, 12, "2021-04-06", "2022-03-06", "2022-04-05"},
        // Day 31 from January: February's end runs over by the missing days.
        {Kind::MonthlyOnDate, 31, 1, "2021-01-01", "2021-02-01", "2021-03-03"},
        {Kind::MonthlyOnDate, 31, 2, "2021-01-01", "2021-03-04", "2021-03-31"},
        {Kind::MonthlyOnDate, 31, 1, "2024-01-01", "2024-02-01", "2024-03-02"},
        {Kind::MonthlyOnDate, 31, 2, "2024-01-01", "2024-03-03", "2024-03-31"},
        {Kind::MonthlyOnDate, 31, 12, "2021-01-01", "2022-01-01", "2022-01-31"},
        {Kind::MonthlyOnDate, 30, 1, "2021-01-01", "2021-01-31", "2021-03-02"},
        {Kind::MonthlyOnDate, 29, 1, "2021-01-01", "2021-01-30", "2021-03-01"},
        {Kind::MonthlyOnDate, 30, 3, "2021-01-01", "2021-03-31", "2021-04-30"},
        // Calendar months, whatever the start's day.
        {Kind::CalendarMonthly, 0, 1, "2021-04-17", "2021-04-01", "2021-04-30"},
        {Kind::CalendarMonthly, 0, 10, "2021-04-17", "2022-01-01", "2022-01-31"},
        {Kind::CalendarMonthly, 0, 11, "2021-04-17", "2022-02-01", "2022-02-28"},
        {Kind::CalendarMonthly, 0, 12, "2021-04-17", "2022-03-01", "2022-03-31"},
        // Last Friday from 28 March 2020.
        {Kind::MonthlyLastDay, 5, 1, "2020-03-28", "2020-03-28", "2020-04-24"},
        // A pay year starting on the 1st: the first days fall before period 1.
        {Kind::MonthlyLastDay, 5, 1, "2021-05-01", "2021-05-29", "2021-06-25"},
        // Beyond the highest period the dates run on.
        {Kind::MonthlyOnDate, 5, 13, "2021-04-06", "2022-04-06", "2022-05-05"},
        {Kind::Weekly, 0, 54, "2023-03-31", "2024-04-05", "2024-04-11"},
        // A kind without periods, and day numbers before the origin.
        {6, 0, 1, "2021-01-01", "1899-12-29", "1899-12-29"},
        {-1, 0, 1, "2021-01-01", "1899-12-29", "1899-12-29"},
        {Kind::Weekly, 0, -200000, "2021-01-01", "1899-12-29", "1899-12-29"},
    };
    for (const auto& c : cases) {
        const TPeriodDates dates = PeriodDates(c.kind, c.day, c.number, on(c.payYearStart));
        EXPECT_EQ(iso(dates.First), QLatin1String(c.first))
            << "kind " << c.kind << " period " << c.number << " from " << c.payYearStart;
        EXPECT_EQ(iso(dates.Last), QLatin1String(c.last))
            << "kind " << c.kind << " period " << c.number << " from " << c.payYearStart;
    }
}

TEST(PeriodDatesTest, ConsecutivePeriodsOfEveryKindMeet) {
    for (qint32 kind = Kind::Weekly; kind <= Kind::FourWeekly; ++kind) {
        for (const qint32 day : {1, 5, 28, 29, 30, 31}) {
            const qint32 weekday = kind == Kind::MonthlyLastDay ? (day % 7) + 1 : day;
            for (qint32 number = 1; number <= 60; ++number) {
                const TPeriodDates period = PeriodDates(kind, weekday, number, on("2020-02-29"));
                const TPeriodDates next = PeriodDates(kind, weekday, number + 1, on("2020-02-29"));
                ASSERT_LE(period.First, period.Last) << kind << ' ' << weekday << ' ' << number;
                ASSERT_EQ(period.Last.addDays(1), next.First)
                    << kind << ' ' << weekday << ' ' << number;
            }
        }
    }
}

TEST(MaxPeriodNumberTest, FollowsTheKindAndTheYearsLength) {
    const struct {
        qint32 kind;
        qint32 periodCount;
        std::optional<qint32> highest;
    } cases[] = {
        {Kind::Weekly, 52, 52},          {Kind::Weekly, 53, 53},
        {Kind::BiWeekly, 52, 26},        {Kind::BiWeekly, 53, 26},
        {Kind::MonthlyOnDate, 53, 12},   {Kind::MonthlyLastDay, 52, 12},
        {Kind::CalendarMonthly, 52, 12}, {Kind::FourWeekly, 53, 13},
        {6, 52, std::nullopt},           {-1, 52, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaxPeriodNumber(c.kind, TPayYearInfo{on("2021-01-01"), c.periodCount}), c.highest)
            << "kind " << c.kind << " count " << c.periodCount;
    }
}

}  // namespace
}  // namespace quelm::exporting
