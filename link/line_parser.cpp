/*
 * Picks the works number, hours and rate number out of one line of the export file by their
 * configured field positions. splitFields cuts the line on commas and drops quote characters. The
 * hours field goes through a hand-written scanner, is copied to an ASCII buffer with '.' as its
 * decimal point, and is read by std::from_chars. The rate is accumulated digit by digit with a
 * 16-bit range check. Every refusal throws Error quoting the field as it was read.
 */
#include "link/line_parser.h"

#include "common/error.h"
#include "common/format_settings.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace quelm::link {

namespace {

Error notAFloat(const QString& field) {
    return Error(QStringLiteral("'%1' is not a valid floating point value").arg(field));
}

Error notAnInteger(const QString& field) {
    return Error(QStringLiteral("'%1' is not a valid integer value").arg(field));
}

// The fields are matched by hand rather than by a regular expression: a run reads every line of
// its file before it posts, and the match would cost as much as posting the line.
bool isDigit(QChar character) {
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

qsizetype skipBlanks(QStringView text, qsizetype at) {
    while (at < text.size() && text[at] == QLatin1Char(' ')) {
        ++at;
    }
    return at;
}

qsizetype skipDigits(QStringView text, qsizetype at) {
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at;
}

qsizetype skipSign(QStringView text, qsizetype at) {
    return at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))
               ? at + 1
               : at;
}

// A full stop always; the system's separator too, unless it is the comma that splits fields.
bool isDecimalPoint(QChar character, QChar systemSeparator) {
    return character == QLatin1Char('.') ||
           (character == systemSeparator && systemSeparator != QLatin1Char(','));
}

// The number inside blanks: a sign, digits with one decimal point among or before them, and an
// exponent; empty when the text is anything else.
QStringView decimalNumber(QStringView text, QChar systemSeparator) {
    // Worked example: " -1.5e3 " gives start 1, then a sign, "1", a point, "5" and "e3", ending at
    // 7; the last blank reaches the size, so "-1.5e3" is returned. ".5" and "1." pass because
    // either side's digits count, "e5" has no digits and "1e" has an exponent without digits, so
    // both return empty.
    const qsizetype start = skipBlanks(text, 0);
    qsizetype at = skipSign(text, start);
    const qsizetype integerEnd = skipDigits(text, at);
    bool hasDigits = integerEnd > at;
    at = integerEnd;
    // Only one decimal point is taken, so in "1.2.3" the scan stops at the second point, and the
    // final blank check refuses the text.
    if (at < text.size() && isDecimalPoint(text[at], systemSeparator)) {
        const qsizetype fractionEnd = skipDigits(text, at + 1);
        hasDigits = hasDigits || fractionEnd > at + 1;
        at = fractionEnd;
    }
    if (!hasDigits) {
        return {};
    }
    if (at < text.size() && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        const qsizetype exponentStart = skipSign(text, at + 1);
        const qsizetype exponentEnd = skipDigits(text, exponentStart);
        if (exponentEnd == exponentStart) {
            return {};
        }
        at = exponentEnd;
    }
    const qsizetype end = at;
    return skipBlanks(text, end) == text.size() ? text.sliced(start, end - start) : QStringView();
}

QString fieldAt(const QStringList& fields, int position) {
    // A negative or past-the-end position gives an empty field, which both readers turn into 0.
    return position >= 0 && position < fields.size() ? fields.at(position) : QString();
}

}  // namespace

QStringList splitFields(const QString& line) {
    QStringList fields;
    for (const QStringView piece : QStringView(line).split(QLatin1Char(','))) {
        // The field is sized to the piece and written through its buffer, then cut to what was
        // kept, so no character is appended one at a time.
        QString field(piece.size(), Qt::Uninitialized);
        QChar* end = field.data();
        for (const QChar character : piece) {
            if (character != QLatin1Char('"') && character != QLatin1Char('\'')) {
                *end++ = character;
            }
        }
        field.truncate(end - field.constData());
        fields.append(field);
    }
    return fields;
}

double readHours(const QString& field, QChar systemSeparator) {
    // Only a truly empty field is 0; a field of blanks has no digits and fails below.
    if (field.isEmpty()) {
        return 0;
    }
    const QStringView number = decimalNumber(field, systemSeparator);
    if (number.isEmpty()) {
        throw notAFloat(field);
    }
    // The number is plain ASCII but for the decimal point, read without regard to the locale.
    QVarLengthArray<char, 64> text;
    // The scanned text holds only ASCII digits, signs, 'e'/'E' and decimal points, so narrowing
    // each to char keeps it; the system separator becomes '.', the only point from_chars reads.
    for (const QChar character : number) {
        text.append(isDecimalPoint(character, systemSeparator)
                        ? '.'
                        : static_cast<char>(character.unicode()));
    }
    const char* first = text.data();
    // from_chars does not take a leading '+', so it is stepped over; a '-' is left for it to read.
    if (*first == '+') {
        ++first;
    }
    double hours = 0;
    const auto [end, failure] = std::from_chars(first, text.data() + text.size(), hours);
    // Out-of-range values such as "1e400" fail through the error code; the end check makes sure
    // the whole text was read.
    if (failure != std::errc() || end != text.data() + text.size() || !std::isfinite(hours)) {
        throw notAFloat(field);
    }
    return hours;
}

std::int16_t readRateNumber(const QString& field) {
    if (field.isEmpty()) {
        return 0;
    }
    const qsizetype start = skipBlanks(field, 0);
    const qsizetype digitsStart = skipSign(field, start);
    const qsizetype end = skipDigits(field, digitsStart);
    // Trailing blanks are refused here, unlike in readHours: " 3" reads 3, "3 " fails, and a field
    // of blanks has no digits and fails.
    if (end == digitsStart || end != field.size()) {
        throw notAnInteger(field);
    }
    // Stopping at 32769 keeps the int from overflowing on long digit strings, while any magnitude
    // reaching it is out of range for either sign. "-32768" gives 32768 and passes as -32768;
    // "99999999999" stops at 99999 and fails.
    constexpr int kBeyondRange = std::numeric_limits<std::int16_t>::max() + 2;
    int magnitude = 0;
    for (qsizetype at = digitsStart; at < end && magnitude < kBeyondRange; ++at) {
        magnitude = magnitude * 10 + field[at].digitValue();
    }
    // The sign is the first character after the blanks, which skipSign has already checked.
    const int value = field[start] == QLatin1Char('-') ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw notAnInteger(field);
    }
    return static_cast<std::int16_t>(value);
}

ParsedLine ParseLine(const QString& line, const FieldPositions& positions) {
    const QStringList fields = splitFields(line);
    ParsedLine parsed;
    parsed.worksNumber = fieldAt(fields, positions.worksNumber);
    // Hours are read before the rate, so a line with both fields bad reports the hours field.
    parsed.hours = readHours(fieldAt(fields, positions.hours), systemDecimalSeparator());
    parsed.rateNumber = readRateNumber(fieldAt(fields, positions.rate));
    return parsed;
}

}  // namespace quelm::link
