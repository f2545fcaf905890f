/*
 * Cuts a day range into week blocks by arithmetic on the weeks of its two ends, not by listing
 * weeks; weeks are 7-day steps counted from an origin day. Any day number that leaves the 32-bit
 * range throws an Error.
 */
#include "export/week_blocks.h"

#include "common/error.h"

#include <limits>

namespace quelm::exporting {

namespace {

qint32 checkedDay(qint64 day) {
    if (day < std::numeric_limits<qint32>::min() || day > std::numeric_limits<qint32>::max()) {
        throw Error(QStringLiteral("Day number %1 is out of range.").arg(day));
    }
    return static_cast<qint32>(day);
}

// Division rounded toward minus infinity.
qint64 floorDivide(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

WeekPosition WeekOf(qint32 date, qint32 origin) {
    // Origin 100: date 95 gives k -1, start 93, number -1; date 106 gives k 0, start 100, number
    // 1; so no week is numbered 0.
    const qint64 k = floorDivide(qint64{date} - origin, 7);
    const qint32 start = checkedDay(origin + 7 * k);
    return {start, checkedDay(date >= origin ? k + 1 : k)};
}

WeekBlockPlan WeekBlocks(qint32 from, qint32 to, qint32 origin) {
    const WeekPosition first = WeekOf(from, origin);
    const WeekPosition last = WeekOf(to, origin);
    const qint32 lastEnd = checkedDay(qint64{last.start} + 6);
    WeekBlockPlan plan;
    if (first.number == last.number && (from > first.start || to < lastEnd)) {
        plan.partial.push_back({from, to});
        return plan;
    }
    qint64 wholeFrom = from;
    qint64 wholeTo = to;
    if (from != first.start) {
        plan.partial.push_back({from, checkedDay(qint64{first.start} + 6)});
        wholeFrom = qint64{first.start} + 7;
    }
    if (to != lastEnd) {
        plan.partial.push_back({last.start, to});
        wholeTo = qint64{last.start} - 1;
    }
    // From the first day of a week to the day before, wholeFrom passes wholeTo by one and the plan
    // stays empty.
    if (wholeFrom <= wholeTo) {
        plan.whole = {checkedDay(wholeFrom), checkedDay(wholeTo)};
    }
    return plan;
}

}  // namespace quelm::exporting
