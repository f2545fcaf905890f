#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quelm::link {

// Where the works number, hours and rate number stand in a line of the payroll export file
// (zero-based field positions from the link settings).
struct FieldPositions {
    int worksNumber = 0;
    int hours = 2;
    int rate = 1;
};

struct ParsedLine {
    QString worksNumber;
    double hours = 0;
    std::int16_t rateNumber = 0;
};

// Splits a line on commas with every double quote and apostrophe dropped; there is no quoting,
// so n commas always give n + 1 fields.
QStringList splitFields(const QString& line);

// A decimal number with a full stop as its decimal point, as the export writes it under any
// locale, or with the system's decimal separator where that is not the comma that splits the
// fields (the system's, for a line); blanks allowed around it; an empty field is 0. Fails with
// "'%s' is not a valid floating point value".
double readHours(const QString& field, QChar systemSeparator);

// A decimal integer, leading blanks allowed; an empty field is 0. A value outside the 16-bit
// range would post to the wrong rate, so it fails like text that is not a number:
// "'%s' is not a valid integer value".
std::int16_t readRateNumber(const QString& field);

// ParseLine: the works number, hours and rate number of one line. Fields missing from a short
// line leave the works number empty and the numbers 0.
ParsedLine ParseLine(const QString& line, const FieldPositions& positions);

}  // namespace quelm::link
