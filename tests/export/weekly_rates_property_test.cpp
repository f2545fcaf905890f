#include "export/weekly_rates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace quelm::exporting {
namespace {

constexpr qint32 kHour = 3600;
constexpr qint32 kLimit39 = 39 * kHour;
constexpr qint32 kLimit9959 = 99 * kHour + 3540;
constexpr int kWeeks = 20000;

// The short-week method step by step as the group settings describe it, AdjWot and the
// make-up sources taken as they come: the reference for weeks where no hour can be created or
// lost on the way.
RateSeconds stepsAsWritten(const RateSeconds& totals, RateSeconds limits,
                           const ShortSources& sources) {
    const qint32 adj = sources[5];
    qint64 kept = 0;
    if (adj >= 1) {
        kept = totals[adj];
        limits[0] = static_cast<qint32>(limits[0] - kept);
    }
    std::array<qint64, 6> result{};
    std::copy(totals.begin(), totals.end(), result.begin());
    int b = 0;
    while (b < 5 && limits[b] == 0) {
        ++b;
    }
    qint64 shortBy = limits[b] - result[b];
    for (int m = 0; m < 5 && shortBy > 0; ++m) {
        if (sources[m] >= 1) {
            const qint32 src = sources[m];
            result[b] += std::max<qint64>(std::min(shortBy, result[src]), 0);
            result[src] = std::max<qint64>(result[src] - shortBy, 0);
            shortBy = limits[b] - result[b];
        }
    }
    qint64 carry = 0;
    for (int k = 0; k < 6; ++k) {
        const qint64 value = result[k] + carry;
        result[k] = std::min<qint64>(value, limits[k]);
        carry = std::max<qint64>(value - limits[k], 0);
    }
    if (adj >= 1) {
        result[adj] = kept;
    }
    RateSeconds narrowed{};
    std::transform(result.begin(), result.end(), narrowed.begin(),
                   [](qint64 seconds) { return static_cast<qint32>(seconds); });
    return narrowed;
}

struct RandomWeeks {
    std::mt19937 random{20240401};

    qint32 seconds(qint32 most) {
        // A third of the rates hold nothing, as most rates of a real week do.
        return std::uniform_int_distribution<int>(0, 2)(random) == 0
                   ? 0
                   : std::uniform_int_distribution<qint32>(0, most)(random);
    }
    RateSeconds totals() {
        RateSeconds week{};
        week[0] = seconds(60 * kHour);
        for (size_t k = 1; k < week.size(); ++k) {
            week[k] = seconds(20 * kHour);
        }
        return week;
    }
    RateSeconds limits() {
        RateSeconds week{kLimit39, kLimit9959, kLimit9959, kLimit9959, kLimit9959, kLimit9959};
        if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
            for (qint32& limit : week) {
                limit = seconds(45 * kHour);
            }
        }
        return week;
    }
    ShortSources sources(bool withAdjWot) {
        ShortSources week{};
        std::uniform_int_distribution<qint32> step(-1, 5);
        for (size_t m = 0; m < 5; ++m) {
            week[m] = step(random);
        }
        week[5] = withAdjWot ? std::uniform_int_distribution<qint32>(1, 5)(random) : 0;
        return week;
    }
};

qint64 sum(const RateSeconds& seconds) {
    return std::accumulate(seconds.begin(), seconds.end(), qint64{0});
}

// Whatever the settings, the hours exported are the hours worked less what passed the sixth
// limit; the AdjWot rate's hours are exported as worked, at their own rate.
TEST(ApplyWeeklyRatesProperty, KeepsEveryHourUpToTheLastLimit) {
    RandomWeeks weeks;
    for (int week = 0; week < kWeeks; ++week) {
        const RateSeconds totals = weeks.totals();
        const RateSeconds limits = weeks.limits();
        const ShortSources sources = weeks.sources(week % 2 == 0);
        const RateSeconds result = ApplyWeeklyRates(totals, limits, sources, 2);
        const qint64 dropped = sum(totals) - sum(result);
        const auto context = ::testing::Message() << "week " << week;

        ASSERT_GE(dropped, 0) << context;
        const qint32 adj = sources[5];
        if (adj >= 1) {
            ASSERT_EQ(result[adj], totals[adj]) << context;
        }
        int last = 5;
        if (last == adj) {
            --last;
        }
        RateSeconds usable = limits;
        if (adj >= 1) {
            usable[0] = std::max(usable[0] - totals[adj], 0);
        }
        for (int k = 0; k < 6; ++k) {
            ASSERT_GE(result[k], 0) << context << " rate " << k + 1;
            if (k != adj) {
                ASSERT_LE(result[k], std::max(usable[k], 0)) << context << " rate " << k + 1;
            }
        }
        // Hours only pass the last limit when the last rate is full.
        if (dropped > 0) {
            ASSERT_EQ(result[last], usable[last]) << context;
        }
    }
}

// Without AdjWot and without a make-up step that names the rate made up, nothing is mended:
// the result is the steps' own.
TEST(ApplyWeeklyRatesProperty, FollowsTheStepsWhereNothingIsLost) {
    RandomWeeks weeks;
    int compared = 0;
    for (int week = 0; week < kWeeks; ++week) {
        const RateSeconds totals = weeks.totals();
        const RateSeconds limits = weeks.limits();
        const ShortSources sources = weeks.sources(false);
        int b = 0;
        while (b < 5 && limits[b] == 0) {
            ++b;
        }
        if (b >= 1 && std::find(sources.begin(), sources.begin() + 5, b) != sources.begin() + 5) {
            continue;
        }
        ++compared;
        ASSERT_EQ(ApplyWeeklyRates(totals, limits, sources, 2),
                  stepsAsWritten(totals, limits, sources))
            << "week " << week;
    }
    EXPECT_GT(compared, kWeeks / 4);
}

}  // namespace
}  // namespace quelm::exporting
