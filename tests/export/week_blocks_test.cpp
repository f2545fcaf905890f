#include "export/week_blocks.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quelm::exporting {

void PrintTo(const DayRange& range, std::ostream* stream) {
    *stream << range.first << ".." << range.last;
}

namespace {

// Day numbers relative to a pay-year origin of day 1000; weeks run 1000..1006, 1007..1013, ...
constexpr qint32 kOrigin = 1000;

struct WeekOfCase {
    qint32 date;
    qint32 start;
    qint32 number;
};

class WeekOfTest : public ::testing::TestWithParam<WeekOfCase> {};

TEST_P(WeekOfTest, CountsSevenDayWeeksFromTheOrigin) {
    const WeekPosition week = WeekOf(GetParam().date, kOrigin);
    EXPECT_EQ(week.start, GetParam().start) << GetParam().date;
    EXPECT_EQ(week.number, GetParam().number) << GetParam().date;
}

INSTANTIATE_TEST_SUITE_P(ByHand, WeekOfTest,
                         ::testing::Values(WeekOfCase{1000, 1000, 1}, WeekOfCase{1006, 1000, 1},
                                           WeekOfCase{1007, 1007, 2}, WeekOfCase{1020, 1014, 3},
                                           // Before the origin, weeks count -1, -2, ...
                                           WeekOfCase{999, 993, -1}, WeekOfCase{993, 993, -1},
                                           WeekOfCase{992, 986, -2}, WeekOfCase{-8, -8, -144},
                                           WeekOfCase{-9, -15, -145}));

struct BlocksCase {
    const char* name;
    qint32 from;
    qint32 to;
    std::vector<DayRange> partial;
    DayRange whole;
};

constexpr DayRange kNoWholeWeek{0, -1};

class WeekBlocksTest : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(WeekBlocksTest, SplitsTheRangeIntoWeeks) {
    const WeekBlockPlan plan = WeekBlocks(GetParam().from, GetParam().to, kOrigin);
    EXPECT_EQ(plan.partial, GetParam().partial);
    EXPECT_EQ(plan.whole, GetParam().whole);
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, WeekBlocksTest,
    ::testing::Values(
        BlocksCase{"WholeWeek", 1007, 1013, {}, {1007, 1013}},
        BlocksCase{"WholeWeeks", 1007, 1027, {}, {1007, 1027}},
        BlocksCase{"InsideOneWeek", 1009, 1011, {{1009, 1011}}, kNoWholeWeek},
        BlocksCase{"OneDay", 1009, 1009, {{1009, 1009}}, kNoWholeWeek},
        BlocksCase{"StartOfAWeekOnly", 1007, 1010, {{1007, 1010}}, kNoWholeWeek},
        // First partial, last partial, then the whole weeks between.
        BlocksCase{"PartialFirstAndLast", 1010, 1030, {{1010, 1013}, {1028, 1030}}, {1014, 1027}},
        BlocksCase{"PartialFirstOnly", 1010, 1020, {{1010, 1013}}, {1014, 1020}},
        BlocksCase{"PartialLastOnly", 1007, 1016, {{1014, 1016}}, {1007, 1013}},
        BlocksCase{
            "NeighbouringPartialWeeks", 1012, 1015, {{1012, 1013}, {1014, 1015}}, kNoWholeWeek},
        // From after to in one week: one block holding no day.
        BlocksCase{"BackwardsInOneWeek", 1011, 1009, {{1011, 1009}}, kNoWholeWeek},
        // From after to in different weeks: the from-date to its week's end, the to-date's
        // week from its start; nothing between.
        BlocksCase{"BackwardsAcrossWeeks", 1016, 1009, {{1016, 1020}, {1007, 1009}}, kNoWholeWeek},
        BlocksCase{"BackwardsFromAWeekStart", 1014, 1009, {{1007, 1009}}, kNoWholeWeek},
        // From a week's first day to the day before: no block at all.
        BlocksCase{"BackwardsByOneDayFromAWeekStart", 1014, 1013, {}, kNoWholeWeek},
        // Weeks before the origin are counted the same way.
        BlocksCase{"BeforeTheOrigin", 990, 1002, {{990, 992}, {1000, 1002}}, {993, 999}},
        BlocksCase{"WholeWeekBeforeTheOrigin", 993, 999, {}, {993, 999}},
        // 01/01/0001 to 31/12/9999: two partial weeks and one run of whole weeks.
        BlocksCase{"ThousandsOfYears",
                   -693593,
                   2958465,
                   {{-693593, -693590}, {2958465, 2958465}},
                   {-693589, 2958464}}),
    [](const ::testing::TestParamInfo<BlocksCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace quelm::exporting
