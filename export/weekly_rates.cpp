/*
 * Puts a week's seconds per rate through a group's six weekly limits. It either re-bands the whole
 * total, or makes up a short first band from other rates and then cascades the excess upward. Sums
 * are widened to 64 bits and passed through checkedSeconds, so a total outside 32 bits throws
 * instead of wrapping.
 */
#include "export/weekly_rates.h"

#include "common/error.h"

#include <algorithm>
#include <limits>

namespace quelm::exporting {

namespace {

constexpr int kRates = 6;
constexpr int kShortSteps = 5;
constexpr int kAdjustedRate = 5;

// Pools all six rates, then fills each limit in turn: totals 30h and 20h under limits 40h, 8h, 5h
// give 40h, 8h and 2h.
RateSeconds rebandWholeWeek(const RateSeconds& totals, const RateSeconds& limits) {
    qint64 total = 0;
    for (const qint32 seconds : totals) {
        total = checkedSeconds(total + seconds);
    }
    RateSeconds result{};
    for (int k = 0; k < kRates; ++k) {
        result[k] = static_cast<qint32>(std::min<qint64>(total, limits[k]));
        total = std::max<qint64>(checkedSeconds(total - limits[k]), 0);
    }
    return result;
}

void checkSource(qint32 source) {
    // Only the upper bound is checked: a value below 1 passes here and, as a step, is skipped.
    if (source >= kRates) {
        throw Error(QStringLiteral("Short-week rate %1 is not one of the six Quelm rates.")
                        .arg(source + 1));
    }
}

RateSeconds makeUpShortWeek(const RateSeconds& totals, RateSeconds limits,
                            const ShortSources& sources) {
    for (int m = 0; m < kShortSteps; ++m) {
        checkSource(sources[m]);
    }
    const qint32 adjusted = sources[kAdjustedRate];
    checkSource(adjusted);
    // The AdjWot rate's hours use up part of the first rate's limit and keep their own rate:
    // they are never made up, never taken to make up another rate, and the cascade passes
    // over them, so that no hour is created or lost.
    const auto isAdjusted = [&](int rate) { return adjusted >= 1 && rate == adjusted; };
    if (adjusted >= 1) {
        limits[0] = checkedSeconds(qint64{limits[0]} - totals[adjusted]);
    }
    RateSeconds result = totals;
    int base = 0;
    // The band to make up is the first of rates 1 to 5 with a non-zero limit that is not the
    // AdjWot rate.
    while (base < kShortSteps && (limits[base] == 0 || isAdjusted(base))) {
        ++base;
    }
    qint64 shortBy = isAdjusted(base) ? 0 : qint64{limits[base]} - result[base];
    // Limit 40h, rate 1 at 35h, and a step taking from rate 3 at 8h: 5h move, leaving rate 1 at
    // 40h and rate 3 at 3h. shortBy is then 0 and the loop ends. Rate 1 can never be a source,
    // since a source below 1 is skipped.
    for (int m = 0; m < kShortSteps && shortBy > 0; ++m) {
        const qint32 source = sources[m];
        if (source < 1 || source == base || isAdjusted(source)) {
            continue;
        }
        const qint64 take = std::max<qint64>(std::min<qint64>(shortBy, result[source]), 0);
        result[base] = checkedSeconds(result[base] + take);
        result[source] = static_cast<qint32>(std::max<qint64>(result[source] - shortBy, 0));
        shortBy = qint64{limits[base]} - result[base];
    }
    qint64 carry = 0;
    for (int k = 0; k < kRates; ++k) {
        if (isAdjusted(k)) {
            continue;
        }
        // A limit pushed below 0 by the AdjWot hours holds nothing.
        const qint64 limit = std::max<qint32>(limits[k], 0);
        const qint64 value = checkedSeconds(result[k] + carry);
        result[k] = static_cast<qint32>(std::min(value, limit));
        carry = std::max<qint64>(value - limit, 0);
    }
    return result;
}

}  // namespace

qint32 checkedSeconds(qint64 seconds) {
    if (seconds < std::numeric_limits<qint32>::min() ||
        seconds > std::numeric_limits<qint32>::max()) {
        throw Error(QStringLiteral("A weekly total of %1 seconds is out of range.").arg(seconds));
    }
    return static_cast<qint32>(seconds);
}

RateSeconds ApplyWeeklyRates(const RateSeconds& totals, RateSeconds limits,
                             const ShortSources& sources, qint32 method) {
    return method == 1 ? rebandWholeWeek(totals, limits) : makeUpShortWeek(totals, limits, sources);
}

}  // namespace quelm::exporting
