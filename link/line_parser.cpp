#include "link/line_parser.h"

#include "common/error.h"
#include "common/format_settings.h"

#include <QLocale>
#include <QRegularExpression>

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

// The number pattern for the current decimal separator, built again only when the separator
// changes.
const QRegularExpression& hoursPattern(QChar separator) {
    static QChar builtFor;
    static QRegularExpression pattern;
    if (separator != builtFor || pattern.pattern().isEmpty()) {
        const QString point = QRegularExpression::escape(QString(separator));
        pattern.setPattern(
            QStringLiteral("^ *([+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)([eE][+-]?[0-9]+)?) *$")
                .arg(point));
        builtFor = separator;
    }
    return pattern;
}

QString fieldAt(const QStringList& fields, int position) {
    return position >= 0 && position < fields.size() ? fields.at(position) : QString();
}

}  // namespace

QStringList splitFields(const QString& line) {
    QStringList fields;
    QString current;
    for (const QChar character : line) {
        if (character == QLatin1Char(',')) {
            fields.append(current);
            current.clear();
        } else if (character != QLatin1Char('"') && character != QLatin1Char('\'')) {
            current.append(character);
        }
    }
    fields.append(current);
    return fields;
}

double readHours(const QString& field, QChar decimalSeparator) {
    if (field.isEmpty()) {
        return 0;
    }
    const QRegularExpressionMatch match = hoursPattern(decimalSeparator).match(field);
    if (!match.hasMatch()) {
        throw notAFloat(field);
    }
    QString digits = match.captured(1);
    digits.replace(decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double hours = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(hours)) {
        throw notAFloat(field);
    }
    return hours;
}

std::int16_t readRateNumber(const QString& field) {
    if (field.isEmpty()) {
        return 0;
    }
    static const QRegularExpression integer(QStringLiteral("^ *([+-]?[0-9]+)$"));
    const QRegularExpressionMatch match = integer.match(field);
    bool ok = false;
    const qlonglong value = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    if (!ok || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw notAnInteger(field);
    }
    return static_cast<std::int16_t>(value);
}

ParsedLine ParseLine(const QString& line, const FieldPositions& positions) {
    const QStringList fields = splitFields(line);
    ParsedLine parsed;
    parsed.worksNumber = fieldAt(fields, positions.worksNumber);
    parsed.hours = readHours(fieldAt(fields, positions.hours), systemDecimalSeparator());
    parsed.rateNumber = readRateNumber(fieldAt(fields, positions.rate));
    return parsed;
}

}  // namespace quelm::link
