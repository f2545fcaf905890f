#pragma once

#include <QString>
#include <QVariant>

namespace quelm::db {

// The declared column types of a table file and what a field of each type holds.
enum class FieldType { Integer, Float, String, Boolean, Date, DateTime };

// INTEGER, REAL, TEXT, BOOLEAN, DATE and DATETIME (letter case and a size in brackets ignored);
// any other declaration is read by SQLite's own affinity rules.
FieldType fieldTypeFromDeclared(const QString& declaredType);
QString fieldTypeName(FieldType type);

// A field as a table declares it: its name and type.
struct FieldDefinition {
    QString name;
    FieldType type;
};

// Values move between three forms: what a caller assigns (any QVariant), what the file stores
// (qint64, double, text or NULL; booleans 0/1, dates 'YYYY-MM-DD', date-times
// 'YYYY-MM-DD HH:MM:SS') and what a field reads back (qint64, double, QString, bool, QDate,
// QDateTime or NULL). A value that does not fit the type is an engine error.
QVariant toStorage(FieldType type, const QVariant& value, const QString& fieldName);
QVariant toTyped(FieldType type, const QVariant& stored, const QString& fieldName);
// The field's value as the user sees it: dates in the short date format, numbers with the
// system's decimal separator, booleans "True"/"False", NULL empty.
QString toText(FieldType type, const QVariant& stored, const QString& fieldName);

}  // namespace quelm::db
