/*
 * Converts between dates and day numbers counted from 1 January 0001, and uses them for pay year
 * and pay period arithmetic for each pay period kind. PayYearStart steps one pay year at a time
 * from a group's reference start until the next start would pass the date. PeriodDates then places
 * period n inside that year, and MaxPeriodNumber bounds n. Intermediate sums are kept in 64 bits
 * and passed through checked32, so overflow becomes an Error rather than a wrapped day number.
 */
#include "export/pay_periods.h"

#include "common/day_numbers.h"
#include "common/error.h"

#include <limits>

namespace quelm::exporting {

namespace {

// Day numbers of 1 January 0001 and 31 December 9999, the dates the date system holds.
constexpr qint64 kFirstDayNumber = 1;
constexpr qint64 kLastDayNumber = 3652059;

// Rounds toward minus infinity, unlike C++ division: floorDivide(-1, 12) is -1 where -1 / 12 is 0.
// This lets month 0 fall into the previous year.
qint64 floorDivide(qint64 value, qint64 divisor) {
    return value / divisor - ((value % divisor != 0 && (value < 0) != (divisor < 0)) ? 1 : 0);
}

// The result has the divisor's sign: floorModulo(-1, 12) is 11 (December) and floorModulo(-3, 7)
// is 4.
qint64 floorModulo(qint64 value, qint64 divisor) {
    return value - floorDivide(value, divisor) * divisor;
}

bool isLeapYear(qint64 year) {
    return floorModulo(year, 4) == 0 &&
           (floorModulo(year, 100) != 0 || floorModulo(year, 400) == 0);
}

// Day arithmetic is 32-bit: a result beyond it is a failure, never a wrapped number.
qint32 checked32(qint64 value, const char* what) {
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        throw Error(QStringLiteral("Date calculation out of range: %1 (%2)")
                        .arg(QLatin1String(what))
                        .arg(value));
    }
    return static_cast<qint32>(value);
}

// Built with dateFromDayNumber rather than DateOfDayNumber, whose range check refuses any number
// below 1.
QDate minusOneDate() {
    return dateFromDayNumber(-1);
}

}  // namespace

QString payPeriodCaption(qint32 kind) {
    switch (kind) {
        case PayPeriodKind::Weekly:
            return QStringLiteral("Weekly");
        case PayPeriodKind::BiWeekly:
            return QStringLiteral("Bi Weekly");
        case PayPeriodKind::MonthlyOnDate:
            return QStringLiteral("Monthly (on Date)");
        case PayPeriodKind::MonthlyLastDay:
            return QStringLiteral("Monthly (LastDay)");
        case PayPeriodKind::CalendarMonthly:
            return QStringLiteral("Calendar Monthly");
        case PayPeriodKind::FourWeekly:
            return QStringLiteral("Four Weekly");
        default:
            return {};
    }
}

qint32 DayNumber(qint32 year, qint32 month, qint32 day) {
    // A month outside 1..12 moves whole years.
    const qint64 fullYear = year + floorDivide(qint64{month} - 1, 12);
    // For year 2024 and month 0, fullYear is 2023 and monthIndex is 11 (December); month 14 gives
    // 2025 and index 1 (February).
    const auto monthIndex = static_cast<int>(floorModulo(qint64{month} - 1, 12));
    static constexpr int kDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                                 181, 212, 243, 273, 304, 334};
    // Counts the days of all whole years before fullYear, 365 each plus the Gregorian leap days.
    // So DayNumber(1, 1, 1) is 0 + 0 + 1 = 1.
    const qint64 yearsBefore = fullYear - 1;
    qint64 result = 365 * yearsBefore + floorDivide(yearsBefore, 4) -
                    floorDivide(yearsBefore, 100) + floorDivide(yearsBefore, 400);
    result += kDaysBeforeMonth[monthIndex];
    // The leap day counts only from March on, March's index being 2.
    if (monthIndex >= 2 && isLeapYear(fullYear)) {
        result += 1;
    }
    // The day is added without a check against the month's length, so day 0 lands on the last day
    // of the month before.
    return checked32(result + day, "day number");
}

QDate DateOfDayNumber(qint32 dayNumber) {
    if (dayNumber < kFirstDayNumber || dayNumber > kLastDayNumber) {
        throw Error(QStringLiteral("Date calculation out of range: day %1 is not between "
                                   "1 January 0001 and 31 December 9999")
                        .arg(dayNumber));
    }
    return QDate(1, 1, 1).addDays(dayNumber - kFirstDayNumber);
}

qint32 DayNumberOfDate(const QDate& date) {
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        throw Error(
            QStringLiteral("Date calculation out of range: the date is not between "
                           "1 January 0001 and 31 December 9999"));
    }
    // Shifts QDate's own count so that 1 January 0001 is day 1, the origin DayNumber uses.
    return static_cast<qint32>(QDate(1, 1, 1).daysTo(date) + kFirstDayNumber);
}

qint32 WeekdayOfDayNumber(qint32 dayNumber) {
    // Day 1, 1 January 0001, was a Monday.
    return static_cast<qint32>(floorModulo(dayNumber, 7));
}

qint32 IsoWeekday(const QDate& date) {
    // WeekdayOfDayNumber's Sunday 0 becomes 7; Monday to Saturday keep 1..6.
    const qint32 weekday = WeekdayOfDayNumber(DayNumberOfDate(date));
    return weekday == 0 ? 7 : weekday;
}

qint32 LastWeekdayOfMonth(qint32 year, qint32 month, qint32 offset, qint32 weekday) {
    // Asking for day 0 of the following month gives the target month's last day: month 2 with
    // offset 0 asks for month 3, day 0, the last of February.
    const qint32 lastDay = DayNumber(year, checked32(qint64{month} + offset + 1, "month"), 0);
    // With weekday 7 the difference is -7 .. -1 before the correction, so Sunday gives 0, just as
    // weekday 0 does.
    qint32 difference = WeekdayOfDayNumber(lastDay) - weekday;
    if (difference < 0) {
        difference += 7;
    }
    return checked32(qint64{lastDay} - difference, "day number");
}

QDate PayYearStart(qint32 kind, qint32 day, const QDate& date, const QDate& reference) {
    const qint32 target = DayNumberOfDate(date);
    qint32 current = DayNumberOfDate(reference);
    if (target < current) {
        return reference;
    }
    const qint32 year = reference.year();
    const qint32 month = reference.month();
    const qint32 monthDay = reference.day();
    const qint32 weekday = WeekdayOfDayNumber(current);
    // Each pass computes the start of the pay year after current, from the reference's month and
    // day in year k + 1 rather than from current. When that start lies beyond the target, current
    // holds the date.
    for (qint32 k = 0;; ++k) {
        const qint32 nextYear = checked32(qint64{year} + k + 1, "year");
        qint32 next = 0;
        switch (kind) {
            case PayPeriodKind::BiWeekly:
            case PayPeriodKind::FourWeekly:
                // Two- and four-weekly pay years are exactly 364 days, so the start keeps the
                // reference's weekday and moves a day or two earlier in the calendar each year.
                next = checked32(qint64{current} + 364, "day number");
                break;
            case PayPeriodKind::MonthlyOnDate:
            case PayPeriodKind::CalendarMonthly:
                // Uses the same month and day each year. A 29 February reference gives 1 March in
                // a common year, since DayNumber does not check the month's length.
                next = DayNumber(nextYear, month, monthDay);
                break;
            case PayPeriodKind::MonthlyLastDay:
                // The day after the last `day` weekday of the month before the reference's month,
                // or of that month itself from the 20th on.
                next = checked32(qint64{LastWeekdayOfMonth(
                                     nextYear, monthDay < 20 ? month - 1 : month, 0, day)} +
                                     1,
                                 "day number");
                break;
            default: {
                // The day with the reference's weekday nearest the anniversary; 4 days off goes
                // back 3.
                const qint32 anniversary = DayNumber(nextYear, month, monthDay);
                qint32 shift = weekday - WeekdayOfDayNumber(anniversary);
                if (shift < -3) {
                    shift += 7;
                }
                if (shift > 3) {
                    shift -= 7;
                }
                next = checked32(qint64{anniversary} + shift, "day number");
                break;
            }
        }
        // A next start equal to the target becomes current, because the date is then the first day
        // of that next pay year.
        if (next > target) {
            return DateOfDayNumber(current);
        }
        current = next;
    }
}

// Fixed-length kinds count whole periods from the pay year start. Monthly kinds count months from
// its month, number 1 being the start's month, and numbers past December run on through
// DayNumber's normalisation.
TPeriodDates PeriodDates(qint32 kind, qint32 day, qint32 number, const QDate& payYearStart) {
    const qint32 start = DayNumberOfDate(payYearStart);
    const qint32 year = payYearStart.year();
    const qint32 month = payYearStart.month();
    const auto fixedLength = [&](qint64 length) {
        // Period 3 of a two-weekly year starting on day 1000 runs from 1000 + 2 * 14 = 1028 to
        // 1041.
        const qint32 first = checked32(start + (qint64{number} - 1) * length, "day number");
        return std::pair{first, checked32(qint64{first} + length - 1, "day number")};
    };
    const auto monthOffset = [&](qint64 offset) { return checked32(month + offset, "month"); };
    std::pair<qint32, qint32> days;
    switch (kind) {
        case PayPeriodKind::Weekly:
            days = fixedLength(7);
            break;
        case PayPeriodKind::BiWeekly:
            days = fixedLength(14);
            break;
        case PayPeriodKind::FourWeekly:
            days = fixedLength(28);
            break;
        case PayPeriodKind::CalendarMonthly:
            // Runs from the first of month + number - 1 to day 0 of the month after it, which is
            // that month's last day.
            days = {DayNumber(year, monthOffset(qint64{number} - 1), 1),
                    DayNumber(year, monthOffset(number), 0)};
            break;
        case PayPeriodKind::MonthlyOnDate:
            // Runs from the day after `day` in month + number - 1 to `day` in the month after.
            // With a January start, day 25 and number 1, that is 26 January to 25 February.
            days = {
                DayNumber(year, monthOffset(qint64{number} - 1), checked32(qint64{day} + 1, "day")),
                DayNumber(year, monthOffset(number), day)};
            break;
        case PayPeriodKind::MonthlyLastDay:
            // Runs from the day after the last `day` weekday of month + number - 1 to the last one
            // of month + number.
            days = {checked32(qint64{LastWeekdayOfMonth(
                                  year, month, checked32(qint64{number} - 1, "month"), day)} +
                                  1,
                              "day number"),
                    LastWeekdayOfMonth(year, month, number, day)};
            break;
        default:
            return {minusOneDate(), minusOneDate()};
    }
    if (days.first < 0 || days.second < 0) {
        return {minusOneDate(), minusOneDate()};
    }
    return {DateOfDayNumber(days.first), DateOfDayNumber(days.second)};
}

// Weekly and two-weekly counts follow the pay year's week count, so a 53-week year gives 53 and 26
// (halving drops the odd week). The monthly kinds have 12 periods and four-weekly has 13, whatever
// the year.
std::optional<qint32> MaxPeriodNumber(qint32 kind, const TPayYearInfo& yearInfo) {
    switch (kind) {
        case PayPeriodKind::Weekly:
            return yearInfo.PeriodCount;
        case PayPeriodKind::BiWeekly:
            return yearInfo.PeriodCount / 2;
        case PayPeriodKind::MonthlyOnDate:
        case PayPeriodKind::MonthlyLastDay:
        case PayPeriodKind::CalendarMonthly:
            return 12;
        case PayPeriodKind::FourWeekly:
            return 13;
        default:
            return std::nullopt;
    }
}

}  // namespace quelm::exporting
