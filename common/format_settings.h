#pragma once

#include <QDateTime>
#include <QString>

namespace quelm {

// The process-wide date and time formats that dates are shown and read in.
struct FormatSettings {
    QString shortDateFormat;
    QString dateSeparator;
    QString longDateFormat;
    QString timeSeparator;
    QString shortTimeFormat;
    QString longTimeFormat;
    QString amString;
    QString pmString;
};

const FormatSettings& formatSettings();

// Forces the formats every deliverable relies on: "dd/MM/yyyy", "/", "dd MMMM yyyy", ":",
// "hh:mm", "hh:mm:ss" and no AM/PM strings. The decimal separator stays as the system has it.
void ApplyDateFormats();

// Reads a date, optionally followed by a short or long time, in the current formats.
QDateTime parseDateTime(const QString& text);

// The decimal point of the C library locale (LC_NUMERIC): the comma in de_DE and fr_FR.
QChar systemDecimalSeparator();

}  // namespace quelm
