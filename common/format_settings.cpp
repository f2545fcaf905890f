/*
 * Keeps one process-wide FormatSettings, filled from the default QLocale on first use and
 * overwritten in place by ApplyDateFormats. parseDateTime reads text in whichever formats are
 * current when it is called, so a parse made before ApplyDateFormats uses the locale's formats.
 * The decimal separator is not part of these settings: it is read from the C library locale on
 * each call.
 */
#include "common/format_settings.h"

#include <QLocale>

#include <clocale>

namespace quelm {

namespace {

FormatSettings& currentSettings() {
    // Filled once, on first use, from the default QLocale. The separators start as "/" and ":"
    // whatever the locale says.
    static FormatSettings settings = [] {
        const QLocale locale;
        FormatSettings initial;
        initial.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
        initial.longDateFormat = locale.dateFormat(QLocale::LongFormat);
        initial.shortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
        initial.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
        initial.dateSeparator = QStringLiteral("/");
        initial.timeSeparator = QStringLiteral(":");
        initial.amString = locale.amText();
        initial.pmString = locale.pmText();
        return initial;
    }();
    return settings;
}

}  // namespace

const FormatSettings& formatSettings() {
    return currentSettings();
}

// Changes the one shared object in place, so a reference taken earlier from formatSettings() sees
// the new formats.
void ApplyDateFormats() {
    FormatSettings& settings = currentSettings();
    settings.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    settings.dateSeparator = QStringLiteral("/");
    settings.longDateFormat = QStringLiteral("dd MMMM yyyy");
    settings.timeSeparator = QStringLiteral(":");
    settings.shortTimeFormat = QStringLiteral("hh:mm");
    settings.longTimeFormat = QStringLiteral("hh:mm:ss");
    settings.amString.clear();
    settings.pmString.clear();
}

QDateTime parseDateTime(const QString& text) {
    const FormatSettings& settings = formatSettings();
    const QString trimmed = text.trimmed();
    // The long time is tried first, and each format must match the whole text. "05/04/2024
    // 13:45:10" does not fit "hh:mm", and "05/04/2024 13:45" does not fit "hh:mm:ss".
    for (const QString& timeFormat : {settings.longTimeFormat, settings.shortTimeFormat}) {
        const QDateTime withTime = QDateTime::fromString(
            trimmed, settings.shortDateFormat + QLatin1Char(' ') + timeFormat);
        if (withTime.isValid()) {
            return withTime;
        }
    }
    // A date with no time is read as midnight. Text that fits none of the formats gives an invalid
    // QDateTime.
    const QDate date = QDate::fromString(trimmed, settings.shortDateFormat);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QChar systemDecimalSeparator() {
    // A separator of more than one byte (U+066B in some locales) is one character in UTF-8.
    const char* point = std::localeconv()->decimal_point;
    const QString separator = point != nullptr ? QString::fromLocal8Bit(point) : QString();
    // A missing or empty decimal point falls back to the full stop.
    return separator.isEmpty() ? QLatin1Char('.') : separator.front();
}

}  // namespace quelm
