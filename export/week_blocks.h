#pragma once

#include <QtGlobal>

#include <vector>

namespace quelm::exporting {

// Dates here are day numbers of the date system (day 0 is 30 December 1899).
struct WeekPosition {
    qint32 start;   // first day of the week
    qint32 number;  // tells weeks apart: 1 for the origin's week, -1 for the week before it
};

struct DayRange {
    qint32 first;
    qint32 last;  // inclusive; a range whose last day is before its first holds no day

    bool operator==(const DayRange&) const = default;
};

// The 7-day week, counted from the origin before it as well as after it, that holds the date.
WeekPosition WeekOf(qint32 date, qint32 origin);

// The week blocks of a range, each limited on its own: a partial first week, a partial last
// week, then the whole weeks between. A range inside one week (but not all of it) is one block
// even when its from-date is after its to-date; a range may hold no block at all (from the
// first day of a week to the day before).
struct WeekBlockPlan {
    std::vector<DayRange> partial;  // the partial first week, then the partial last week
    DayRange whole{0, -1};          // whole weeks, 7 days each, from its first to its last day

    qint64 wholeWeeks() const {
        return whole.last < whole.first ? 0 : (qint64{whole.last} - whole.first + 1) / 7;
    }
    bool empty() const { return partial.empty() && wholeWeeks() == 0; }
    bool operator==(const WeekBlockPlan&) const = default;
};

// Described rather than listed, so that a range of thousands of years costs no more to plan
// than a week.
WeekBlockPlan WeekBlocks(qint32 from, qint32 to, qint32 origin);

}  // namespace quelm::exporting
