#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace quelm::exporting {

// The pay period kinds a group's PayPeriodType holds. Any other value has no periods.
namespace PayPeriodKind {
inline constexpr qint32 Weekly = 0;
inline constexpr qint32 BiWeekly = 1;
inline constexpr qint32 MonthlyOnDate = 2;
inline constexpr qint32 MonthlyLastDay = 3;
inline constexpr qint32 CalendarMonthly = 4;
inline constexpr qint32 FourWeekly = 5;
}  // namespace PayPeriodKind

// The caption the export dialog shows for a kind ("Weekly" .. "Four Weekly"); empty for a value
// without periods.
QString payPeriodCaption(qint32 kind);

// The first day of a pay year and how many weeks it holds (53 for a long weekly year, else 52).
struct TPayYearInfo {
    QDate StartDate;
    qint32 PeriodCount = 0;
};

// The first and last day of one pay period. A kind without periods, or a day number below the
// count's origin, gives -1 for both (29 December 1899).
struct TPeriodDates {
    QDate First;
    QDate Last;
};

// Day numbers count days consecutively from 1 January of year 1 (day 1), Gregorian calendar.
// The month is normalised first (13 is January of the next year, 0 December and -1 November of
// the previous one) and the day is counted from the first of the month without a check against
// the month's length (day 0 is the last day of the month before). A result outside 32 bits is an
// Error.
qint32 DayNumber(qint32 year, qint32 month, qint32 day);
// The date of a day number. A day outside the years 1..9999 is an Error.
QDate DateOfDayNumber(qint32 dayNumber);
// The day number of a date (the inverse of DateOfDayNumber).
qint32 DayNumberOfDate(const QDate& date);
// 0 Sunday .. 6 Saturday.
qint32 WeekdayOfDayNumber(qint32 dayNumber);
// 1 Monday .. 7 Sunday.
qint32 IsoWeekday(const QDate& date);
// The day number of the last `weekday` (1 Monday .. 7 Sunday; 0 also Sunday) of the month
// `month + offset` of `year`.
qint32 LastWeekdayOfMonth(qint32 year, qint32 month, qint32 offset, qint32 weekday);

// The first day of the pay year that contains `date`, pay years following one another from
// `reference` (the group's PayStartDate). A date before the reference gives the reference.
// `day` is the group's PeriodEnd.
QDate PayYearStart(qint32 kind, qint32 day, const QDate& date, const QDate& reference);
// The dates of period `number` of the pay year starting on `payYearStart`. The number is not
// limited to MaxPeriodNumber: a larger one runs on into the following weeks or months.
TPeriodDates PeriodDates(qint32 kind, qint32 day, qint32 number, const QDate& payYearStart);
// The highest period number of a pay year; none for a kind without periods (the caller keeps
// what it had).
std::optional<qint32> MaxPeriodNumber(qint32 kind, const TPayYearInfo& yearInfo);

}  // namespace quelm::exporting
