#include "export/weekly_rates.h"
#include "common/error.h"

#include <gtest/gtest.h>

#include <limits>

namespace quelm::exporting {
namespace {

constexpr qint32 kHour = 3600;
constexpr qint32 kLimit39 = 39 * kHour;           // 140400 s
constexpr qint32 kLimit9959 = 99 * kHour + 3540;  // 359940 s
constexpr RateSeconds kUsualLimits{kLimit39,   kLimit9959, kLimit9959,
                                   kLimit9959, kLimit9959, kLimit9959};
constexpr ShortSources kEveryStep{1, 2, 3, 4, 5, 0};
constexpr ShortSources kNoStep{-1, -1, -1, -1, -1, 0};

RateSeconds hours(std::initializer_list<qint32> perRate) {
    RateSeconds seconds{};
    size_t rate = 0;
    for (const qint32 value : perRate) {
        seconds[rate++] = value * kHour;
    }
    return seconds;
}

struct WeekCase {
    const char* name;
    RateSeconds totals;
    RateSeconds limits;
    ShortSources sources;
    qint32 method;
    RateSeconds expected;
};

class ApplyWeeklyRatesTest : public ::testing::TestWithParam<WeekCase> {};

TEST_P(ApplyWeeklyRatesTest, GivesTheHandWorkedResult) {
    const WeekCase& week = GetParam();
    EXPECT_EQ(ApplyWeeklyRates(week.totals, week.limits, week.sources, week.method), week.expected);
}

// Each expected row is worked out by hand in the comment beside it.
INSTANTIATE_TEST_SUITE_P(
    ByHand, ApplyWeeklyRatesTest,
    ::testing::Values(
        // 45 h re-banded: 39 h fill rate 1, 6 h go to rate 2.
        WeekCase{"ReBandedOverLimit", hours({45}), kUsualLimits, kEveryStep, 1, hours({39, 6})},
        // Method 1 re-bands the whole total: 30 + 12 = 42 h, of which 39 at rate 1, 3 at 2.
        WeekCase{"ReBandedFromEveryRate", hours({30, 0, 0, 12}), kUsualLimits, kNoStep, 1,
                 hours({39, 3})},
        // Six 1-hour limits hold 6 of 10 h; 4 h beyond the sixth limit are dropped.
        WeekCase{"ReBandedBeyondTheSixthDropped", hours({10}), hours({1, 1, 1, 1, 1, 1}), kNoStep,
                 1, hours({1, 1, 1, 1, 1, 1})},
        // Short by 4 h: the first step takes 4 of rate 2's 6 h, giving 39 and 2.
        WeekCase{"ShortWeekMadeUp", hours({35, 6}), kUsualLimits, kEveryStep, 2, hours({39, 2})},
        // Short by 9 h: 2 h from rate 2, 3 h from rate 3, 1 h from rate 4; step 4 is none.
        WeekCase{"ShortWeekFromSeveralSources", hours({30, 2, 3, 1}), kUsualLimits,
                 ShortSources{1, 2, 3, -1, 4, 0}, 2, hours({36})},
        // The steps take in the order given: rate 3 first (4 of its 5 h), rate 2 untouched.
        WeekCase{"ShortWeekStepsInTheirOrder", hours({35, 6, 5}), kUsualLimits,
                 ShortSources{2, 1, -1, -1, -1, 0}, 2, hours({39, 6, 1})},
        // Without steps a short week stays short; the cascade moves nothing.
        WeekCase{"ShortWeekWithoutSteps", hours({35, 6}), kUsualLimits, kNoStep, 2, hours({35, 6})},
        // Full week: 45 h cascade, 39 h at rate 1 and 6 h into rate 2 on top of its 2 h.
        WeekCase{"CascadeOverLimit", hours({45, 2}), kUsualLimits, kEveryStep, 2, hours({39, 8})},
        // AdjWot rate 4 (index 3) holds 8 h: the first limit becomes 31 h; short by 1 h, taken
        // from rate 2; rate 4 keeps its 8 h.
        WeekCase{"AdjWotUsesTheFirstLimit", hours({30, 5, 0, 8}), kUsualLimits,
                 ShortSources{1, -1, -1, -1, -1, 3}, 2, hours({31, 4, 0, 8})},
        // AdjWot rate 4, limits 39/2/2/99:59: first limit 31 h; 45 h cascade 31, 2, 2, pass
        // over rate 4 (which keeps its own 8 h) and put the last 10 h into rate 5.
        WeekCase{"AdjWotPassedOverByTheCascade", hours({45, 0, 0, 8}),
                 RateSeconds{kLimit39, 2 * kHour, 2 * kHour, kLimit9959, kLimit9959, kLimit9959},
                 ShortSources{-1, -1, -1, -1, -1, 3}, 2, hours({31, 2, 2, 8, 10})},
        // 30 h at rate 1 and 8 h AdjWot at rate 2 against 39 h: the first limit is 31 h; rate 2
        // is no source of the make-up, so 38 h stay 38 h.
        WeekCase{"AdjWotIsNoSourceOfTheMakeUp", hours({30, 8}), kUsualLimits,
                 ShortSources{1, 2, 3, 4, 5, 1}, 2, hours({30, 8})},
        // 45 h at rate 1, AdjWot rate 2: the 6 h of overtime pass over rate 2 into rate 3.
        WeekCase{"AdjWotOvertimeGoesOnToTheNextRate", hours({45}), kUsualLimits,
                 ShortSources{1, 2, 3, 4, 5, 1}, 2, hours({39, 0, 6})},
        // 10 h and 45 h AdjWot at rate 3: the first limit, 39 - 45 h, holds nothing; the 10 h
        // go on to rate 2 and 55 h stay 55 h.
        WeekCase{"AdjWotAboveTheFirstLimit", hours({10, 0, 45}), kUsualLimits,
                 ShortSources{1, 2, 3, 4, 5, 2}, 2, hours({0, 10, 45})},
        // A zero first limit makes rate 2 the rate made up; a short step naming rate 2 itself
        // moves nothing (taking it from itself would wipe its 10 h).
        WeekCase{"MadeUpRateIsNoSourceOfItself", hours({0, 10}),
                 RateSeconds{0, kLimit39, kLimit9959, kLimit9959, kLimit9959, kLimit9959},
                 ShortSources{1, -1, -1, -1, -1, 0}, 2, hours({0, 10})},
        // A zero first limit: the short week is measured on rate 2 (39 h): short by 9 h, 5 h
        // come from rate 3; the cascade then moves rate 1's 10 h on, 6 h past rate 2's limit.
        WeekCase{"ZeroFirstLimit", hours({10, 30, 5}),
                 RateSeconds{0, kLimit39, kLimit9959, kLimit9959, kLimit9959, kLimit9959},
                 ShortSources{2, -1, -1, -1, -1, 0}, 2, hours({0, 39, 6})},
        // Cascade beyond the sixth limit: 1-hour limits hold six of 10 h.
        WeekCase{"CascadeBeyondTheSixthDropped", hours({10}), hours({1, 1, 1, 1, 1, 1}), kNoStep, 2,
                 hours({1, 1, 1, 1, 1, 1})},
        // An empty week stays empty with either method.
        WeekCase{"EmptyWeekMethod1", hours({}), kUsualLimits, kEveryStep, 1, hours({})},
        WeekCase{"EmptyWeekOtherMethod", hours({}), kUsualLimits, kEveryStep, 2, hours({})}),
    [](const ::testing::TestParamInfo<WeekCase>& testCase) { return testCase.param.name; });

TEST(ApplyWeeklyRatesLimits, DoesNotChangeTheLimitsItIsGiven) {
    const RateSeconds limits = kUsualLimits;
    ApplyWeeklyRates(hours({30, 0, 0, 8}), limits, ShortSources{1, -1, -1, -1, -1, 3}, 2);
    EXPECT_EQ(limits, kUsualLimits);
}

TEST(ApplyWeeklyRatesFailures, RefusesAShortStepBeyondTheSixRates) {
    // Short5 = 7 is ShortFrom entry 6: no such rate.
    EXPECT_THROW(ApplyWeeklyRates(hours({39}), kUsualLimits, ShortSources{1, 2, 3, 4, 6, 0}, 2),
                 Error);
    // Method 1 does not use the steps.
    EXPECT_NO_THROW(ApplyWeeklyRates(hours({39}), kUsualLimits, ShortSources{1, 2, 3, 4, 6, 0}, 1));
}

TEST(ApplyWeeklyRatesFailures, RefusesSumsBeyondThirtyTwoBits) {
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    EXPECT_THROW(ApplyWeeklyRates(RateSeconds{most, 1, 0, 0, 0, 0}, kUsualLimits, kNoStep, 1),
                 Error);
    // The cascade carries most - 1 into rate 2, which already holds most.
    EXPECT_THROW(ApplyWeeklyRates(RateSeconds{most, most, 0, 0, 0, 0},
                                  RateSeconds{1, most, most, most, most, most}, kNoStep, 2),
                 Error);
    EXPECT_EQ(ApplyWeeklyRates(RateSeconds{most, 0, 0, 0, 0, 0},
                               RateSeconds{most, most, most, most, most, most}, kNoStep, 1),
              (RateSeconds{most, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace quelm::exporting
