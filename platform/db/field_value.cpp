/*
 * Converts field values between three forms: what a caller assigns, what a table file stores, and
 * what a field reads back. It also maps declared column types to FieldType and back. toStorage and
 * toTyped share the per-type converters. Numbers are read and written with the system's decimal
 * separator, and dates are read and written in the short date format. Any value that does not fit
 * its type throws an EngineError with the code InvalidValue.
 */
#include "platform/db/field_value.h"

#include "common/day_numbers.h"
#include "common/format_settings.h"
#include "platform/db/engine_error.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace quelm::db {

namespace {

// These are the forms written to the file. Stored date-times carry whole seconds only, so any
// milliseconds are dropped on store.
const QString kStoredDate = QStringLiteral("yyyy-MM-dd");
const QString kStoredDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

[[noreturn]] void invalid(const QVariant& value, const QString& fieldName) {
    throw EngineError(EngineErrorCode::InvalidValue,
                      QStringLiteral("'%1' is not a valid value for the field %2")
                          .arg(value.toString(), fieldName));
}

// Bool counts as a number here, so true stores as 1 in an Integer or Float field.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

// Another program may leave a date empty rather than NULL; either way there is no date.
bool isBlankText(const QVariant& value) {
    return isText(value) && value.toString().trimmed().isEmpty();
}

// Dates written by this engine or by another program: 'YYYY-MM-DD', optionally followed by a
// time with a blank or a 'T' and optional fractions of a second. Fractions finer than a
// millisecond are cut, not rounded: a time just before midnight stays on its own day.
QDateTime parseStoredDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    // A length of exactly 10 means a date with no time part; it reads as midnight of that day.
    if (trimmed.size() == 10) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    QString iso = trimmed;
    // A blank between date and time is turned into the 'T' that Qt's ISO parser expects.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) {
        iso[10] = QLatin1Char('T');
    }
    // Longer than "YYYY-MM-DDTHH:MM:SS.zzz".
    if (iso.size() > 23) {
        static const QRegularExpression kFinerThanMilliseconds(
            QStringLiteral("(T\\d\\d:\\d\\d:\\d\\d[.,]\\d{3})\\d+"));
        // Group 1 keeps the 'T', the time and three fraction digits. For example, "T10:20:30.1239"
        // becomes "T10:20:30.123", not ".124".
        iso.replace(kFinerThanMilliseconds, QStringLiteral("\\1"));
    }
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

// Text a caller assigns: the short date format first, then the stored form.
QDateTime parseAssignedDateTime(const QString& text) {
    const QDateTime local = parseDateTime(text);
    return local.isValid() ? local : parseStoredDateTime(text);
}

double parseNumber(const QString& text, bool* ok) {
    QString normalised = text.trimmed();
    normalised.replace(systemDecimalSeparator(), QLatin1Char('.'));
    return normalised.toDouble(ok);
}

QString floatText(double value) {
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as "0.3" rather than
    // 0.30000000000000004.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), systemDecimalSeparator());
    return text;
}

QVariant integerStorage(const QVariant& value, const QString& fieldName) {
    // Reals are rounded half away from zero (2.5 gives 3, -2.5 gives -3). Infinity and NaN have no
    // integer and are rejected.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        if (!std::isfinite(number)) {
            invalid(value, fieldName);
        }
        return QVariant(static_cast<qint64>(std::llround(number)));
    }
    if (isNumber(value)) {
        return QVariant(value.toLongLong());
    }
    bool ok = false;
    // Text is trimmed and must be a whole number: " 42 " gives 42, while "4.2" or "abc" throws
    // InvalidValue.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        invalid(value, fieldName);
    }
    return QVariant(number);
}

QVariant floatStorage(const QVariant& value, const QString& fieldName) {
    if (isNumber(value)) {
        return QVariant(value.toDouble());
    }
    if (value.typeId() == QMetaType::QDate) {
        // Dates and date-times assigned to a Float field are stored as the numbers that dayNumber
        // and dateTimeNumber give for them.
        return QVariant(static_cast<double>(dayNumber(value.toDate())));
    }
    if (value.typeId() == QMetaType::QDateTime) {
        return QVariant(dateTimeNumber(value.toDateTime()));
    }
    bool ok = false;
    const double number = parseNumber(value.toString(), &ok);
    if (!ok) {
        invalid(value, fieldName);
    }
    return QVariant(number);
}

QVariant booleanStorage(const QVariant& value, const QString& fieldName) {
    if (isNumber(value)) {
        // Any non-zero number is true, so 0.5 stores as 1.
        return QVariant(qint64{value.toDouble() != 0.0 ? 1 : 0});
    }
    const QString text = value.toString().trimmed();
    // Only "true" or "false" in any letter case, or "1" or "0", are accepted. Text such as "yes"
    // or "2" throws InvalidValue.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        text == QLatin1String("1")) {
        return QVariant(qint64{1});
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        text == QLatin1String("0")) {
        return QVariant(qint64{0});
    }
    invalid(value, fieldName);
}

// A QDate becomes midnight of that day, a number goes through dateTimeFromNumber, and text is
// tried in the short date format first and then in the stored form.
QDateTime assignedDateTime(const QVariant& value, const QString& fieldName) {
    QDateTime when;
    if (value.typeId() == QMetaType::QDateTime) {
        when = value.toDateTime();
    } else if (value.typeId() == QMetaType::QDate) {
        when = QDateTime(value.toDate(), QTime(0, 0));
    } else if (isNumber(value)) {
        when = dateTimeFromNumber(value.toDouble());
    } else {
        when = parseAssignedDateTime(value.toString());
    }
    if (!when.isValid()) {
        invalid(value, fieldName);
    }
    return when;
}

// A date stored as 'YYYY-MM-DD', read without a date-time; invalid for any other form.
QDate storedPlainDate(const QVariant& stored) {
    // Unlike parseStoredDateTime, this does not trim, so " YYYY-MM-DD" falls through to the slower
    // path.
    if (stored.typeId() != QMetaType::QString) {
        return {};
    }
    const QString text = stored.toString();
    return text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
}

QDateTime storedDateTime(const QVariant& stored, const QString& fieldName) {
    // A number stored by another program is read with dateTimeFromNumber; anything else is parsed
    // as stored text. An unreadable value throws instead of reading as NULL.
    const QDateTime when = isNumber(stored) ? dateTimeFromNumber(stored.toDouble())
                                            : parseStoredDateTime(stored.toString());
    if (!when.isValid()) {
        invalid(stored, fieldName);
    }
    return when;
}

}  // namespace

FieldType fieldTypeFromDeclared(const QString& declaredType) {
    // left(-1) returns the whole string, so a declaration without '(' is kept entire, while
    // "VARCHAR(20)" becomes "VARCHAR".
    QString name = declaredType.trimmed().toUpper();
    name = name.left(name.indexOf(QLatin1Char('('))).trimmed();
    if (name == QLatin1String("BOOLEAN")) {
        return FieldType::Boolean;
    }
    if (name == QLatin1String("DATE")) {
        return FieldType::Date;
    }
    if (name == QLatin1String("DATETIME")) {
        return FieldType::DateTime;
    }
    // INT is tested before CHAR and REAL, so "BIGINT" is Integer. Any declaration matching none of
    // the tests, such as "BOOL" or "NUMERIC", reads as String.
    if (name.contains(QLatin1String("INT"))) {
        return FieldType::Integer;
    }
    if (name.contains(QLatin1String("CHAR")) || name.contains(QLatin1String("CLOB")) ||
        name.contains(QLatin1String("TEXT"))) {
        return FieldType::String;
    }
    if (name.contains(QLatin1String("REAL")) || name.contains(QLatin1String("FLOA")) ||
        name.contains(QLatin1String("DOUB"))) {
        return FieldType::Float;
    }
    return FieldType::String;
}

// The six names map back to their own types through fieldTypeFromDeclared: "INTEGER" contains INT,
// "REAL" contains REAL, and "TEXT" contains TEXT.
QString fieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::Integer:
            return QStringLiteral("INTEGER");
        case FieldType::Float:
            return QStringLiteral("REAL");
        case FieldType::Boolean:
            return QStringLiteral("BOOLEAN");
        case FieldType::Date:
            return QStringLiteral("DATE");
        case FieldType::DateTime:
            return QStringLiteral("DATETIME");
        case FieldType::String:
            break;
    }
    return QStringLiteral("TEXT");
}

QVariant toStorage(FieldType type, const QVariant& value, const QString& fieldName) {
    // NULL stays NULL. Blank or all-space text also stores as NULL in every type except String,
    // where blank text is kept as text.
    if (value.isNull() ||
        (type != FieldType::String && isText(value) && value.toString().trimmed().isEmpty())) {
        return QVariant();
    }
    switch (type) {
        case FieldType::Integer:
            return integerStorage(value, fieldName);
        case FieldType::Float:
            return floatStorage(value, fieldName);
        case FieldType::Boolean:
            return booleanStorage(value, fieldName);
        case FieldType::Date:
            // A plain date skips the local date-time, whose time zone look-up checks a file on
            // every call; key searches by date come by the thousand.
            if (value.typeId() == QMetaType::QDate && value.toDate().isValid()) {
                return QVariant(value.toDate().toString(kStoredDate));
            }
            // Only the day is kept: a date-time of 13:45 assigned to a Date field stores just its
            // date.
            return QVariant(assignedDateTime(value, fieldName).date().toString(kStoredDate));
        case FieldType::DateTime:
            return QVariant(assignedDateTime(value, fieldName).toString(kStoredDateTime));
        case FieldType::String:
            break;
    }
    // String fields store any value's text form: 42 is stored as "42".
    return QVariant(value.toString());
}

// Reading goes back through the same converters as storing. For example, a stored Boolean 0 or 1
// comes back as a bool, and a stored Float as a double.
QVariant toTyped(FieldType type, const QVariant& stored, const QString& fieldName) {
    if (stored.isNull()) {
        return QVariant();
    }
    switch (type) {
        case FieldType::Integer:
            return integerStorage(stored, fieldName);
        case FieldType::Float:
            return floatStorage(stored, fieldName);
        case FieldType::Boolean:
            return QVariant(booleanStorage(stored, fieldName).toLongLong() != 0);
        case FieldType::Date:
            // A value read once already (a field's As... reads through its typed value) is
            // kept: a date beyond year 9999 has no text to be read back from.
            if (stored.typeId() == QMetaType::QDate) {
                return stored;
            }
            // The common case, a stored 'YYYY-MM-DD', is read without building a date-time.
            if (const QDate date = storedPlainDate(stored); date.isValid()) {
                return QVariant(date);
            }
            if (isBlankText(stored)) {
                return QVariant();
            }
            // A longer text or a number written by another program into a DATE column reads as the
            // day of that date-time.
            return QVariant(storedDateTime(stored, fieldName).date());
        case FieldType::DateTime:
            if (isBlankText(stored)) {
                return QVariant();
            }
            return QVariant(storedDateTime(stored, fieldName));
        case FieldType::String:
            break;
    }
    return QVariant(stored.toString());
}

QString toText(FieldType type, const QVariant& stored, const QString& fieldName) {
    const QVariant typed = toTyped(type, stored, fieldName);
    if (typed.isNull()) {
        return QString();
    }
    const FormatSettings& formats = formatSettings();
    switch (type) {
        case FieldType::Float:
            return floatText(typed.toDouble());
        case FieldType::Boolean:
            return typed.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Date:
            return typed.toDate().toString(formats.shortDateFormat);
        case FieldType::DateTime: {
            const QDateTime when = typed.toDateTime();
            const QString date = when.date().toString(formats.shortDateFormat);
            // A date-time at exactly midnight shows as its date alone, the same as a Date field
            // would.
            if (when.time() == QTime(0, 0)) {
                return date;
            }
            return date + QLatin1Char(' ') + when.time().toString(formats.longTimeFormat);
        }
        case FieldType::Integer:
        case FieldType::String:
            break;
    }
    // Integers print without separators and Strings print as stored.
    return typed.toString();
}

}  // namespace quelm::db
