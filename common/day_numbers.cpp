#include "common/day_numbers.h"

#include <cmath>
#include <limits>

namespace quelm {

namespace {
constexpr double kMillisecondsPerDay = 24.0 * 60 * 60 * 1000;
}

QDate dayZero() {
    return QDate(1899, 12, 30);
}

int dayNumber(const QDate& date) {
    return static_cast<int>(dayZero().daysTo(date));
}

QDate dateFromDayNumber(int day) {
    return dayZero().addDays(day);
}

double dateTimeNumber(const QDateTime& when) {
    const double fraction = when.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    return dayNumber(when.date()) + fraction;
}

QDateTime dateTimeFromNumber(double number) {
    // Before day 0 the fraction still counts forward from midnight, as the date system does.
    // Beyond these the whole days are no day number at all.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<int>::max()) {
        return {};
    }
    const double whole = std::trunc(number);
    const double fraction = std::fabs(number - whole);
    const auto msecs = static_cast<int>(std::llround(fraction * kMillisecondsPerDay));
    QDateTime result(dateFromDayNumber(static_cast<int>(whole)), QTime(0, 0));
    return result.addMSecs(msecs);
}

}  // namespace quelm
