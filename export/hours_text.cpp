#include "export/hours_text.h"

#include "common/error.h"

#include <cmath>

namespace quelm::exporting {

namespace {

constexpr int kMostCharacters = 10;
constexpr qint64 kHoursWithoutFraction = 10000;
// Whole hours above this do not fit the 64-bit count the rounding works in.
constexpr double kMostHours = 9.0e18;

}  // namespace

QString HoursText(double seconds) {
    if (seconds < 0) {
        return QStringLiteral("--.--");
    }
    if (!std::isfinite(seconds) || seconds / 3600 > kMostHours) {
        throw Error(QStringLiteral("An hours total of %1 seconds is out of range.")
                        .arg(seconds, 0, 'f', 0));
    }
    auto hours = static_cast<qint64>(std::trunc(seconds / 3600));
    // The remaining seconds rounded to the nearest minute, half a minute up.
    auto minutes =
        static_cast<qint64>(std::trunc((seconds - 3600 * static_cast<double>(hours) + 30) / 60));
    if (minutes >= 60) {
        hours += 1;
        minutes -= 60;
    }
    QString text;
    if (hours >= kHoursWithoutFraction) {
        text = QString::number(hours);
    } else {
        // Hundredths are truncated: 20 minutes are 33, 40 minutes 66.
        text = QStringLiteral("%1.%2")
                   .arg(hours, 3, 10, QLatin1Char('0'))
                   .arg(minutes * 100 / 60, 2, 10, QLatin1Char('0'));
    }
    // Cut, the text would read as another total.
    if (text.size() > kMostCharacters) {
        throw Error(QStringLiteral("An hours total of %1 seconds is more than the %2 characters "
                                   "of the hours field can hold.")
                        .arg(seconds, 0, 'f', 0)
                        .arg(kMostCharacters));
    }
    return text;
}

}  // namespace quelm::exporting
