/*
 * Tests the conversions between field types and values. fieldTypeFromDeclared maps an SQL declared
 * type to a FieldType, and toStorage turns an assigned value into what the file stores. toTyped
 * and toText turn a stored value into a typed value and into the text a user sees. Each test walks
 * a table of cases. The field name passed in, F or Started, only reaches error messages, which the
 * last test checks.
 */
#include "platform/db/field_value.h"
#include "platform/db/engine_error.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

namespace quelm::db {
namespace {

TEST(FieldTypeTest, DeclaredTypesMapToFieldTypes) {
    // Letter case and a size suffix don't matter, BIGINT and DOUBLE PRECISION map like INTEGER and
    // REAL, and an empty declared type counts as String.
    const struct {
        const char* declared;
        FieldType type;
    } cases[] = {
        {"INTEGER", FieldType::Integer},
        {"integer", FieldType::Integer},
        {"REAL", FieldType::Float},
        {"TEXT", FieldType::String},
        {"VARCHAR(55)", FieldType::String},
        {"BOOLEAN", FieldType::Boolean},
        {"DATE", FieldType::Date},
        {"DATETIME", FieldType::DateTime},
        {"BIGINT", FieldType::Integer},
        {"DOUBLE PRECISION", FieldType::Float},
        {"", FieldType::String},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fieldTypeFromDeclared(QLatin1String(c.declared)), c.type) << c.declared;
    }
}

// What the file stores for an assigned value is the documented form of each type.
TEST(FieldValueTest, AssignedValuesAreStoredInTheFileForm) {
    // Integers are stored as qint64, with text trimmed and 2.6 rounded to 3, and Booleans as 1 or
    // 0. Dates are stored as YYYY-MM-DD, so 05/01/2024 becomes 2024-01-05 and a number's fraction
    // is dropped. DateTimes lose their milliseconds, and empty or blank text stores null.
    const struct {
        FieldType type;
        QVariant assigned;
        QVariant stored;
    } cases[] = {
        {FieldType::Integer, QVariant(42), QVariant(qint64{42})},
        {FieldType::Integer, QVariant(QStringLiteral(" 17 ")), QVariant(qint64{17})},
        {FieldType::Integer, QVariant(2.6), QVariant(qint64{3})},
        {FieldType::Float, QVariant(QStringLiteral("2.5")), QVariant(2.5)},
        {FieldType::Boolean, QVariant(true), QVariant(qint64{1})},
        {FieldType::Boolean, QVariant(QStringLiteral("False")), QVariant(qint64{0})},
        {FieldType::Date, QVariant(QDate(2024, 2, 29)), QVariant(QStringLiteral("2024-02-29"))},
        {FieldType::Date, QVariant(QStringLiteral("05/01/2024")),
         QVariant(QStringLiteral("2024-01-05"))},
        {FieldType::Date, QVariant(45296.75), QVariant(QStringLiteral("2024-01-05"))},
        {FieldType::DateTime, QVariant(QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9, 500))),
         QVariant(QStringLiteral("2024-01-05 07:08:09"))},
        {FieldType::DateTime, QVariant(QDate(2024, 1, 5)),
         QVariant(QStringLiteral("2024-01-05 00:00:00"))},
        {FieldType::String, QVariant(12), QVariant(QStringLiteral("12"))},
        {FieldType::Integer, QVariant(QString()), QVariant()},
        {FieldType::Date, QVariant(QStringLiteral("  ")), QVariant()},
    };
    for (const auto& c : cases) {
        const QVariant stored = toStorage(c.type, c.assigned, QStringLiteral("F"));
        EXPECT_EQ(stored, c.stored)
            << fieldTypeName(c.type).toStdString() << " " << c.assigned.toString().toStdString();
        // Comparing type ids as well catches an int stored where qint64 is expected, which
        // QVariant equality lets through because it compares numbers by value.
        EXPECT_EQ(stored.typeId(), c.stored.typeId()) << c.assigned.toString().toStdString();
    }
}

// Values another program stored read back typed and as the user sees them.
TEST(FieldValueTest, StoredValuesReadBackTypedAndAsText) {
    // A Float stored as an integer reads as a double, and Booleans show as True or False. Dates
    // show as dd/MM/yyyy, and a DateTime at midnight shows only its date.
    const struct {
        FieldType type;
        QVariant stored;
        QVariant typed;
        const char* text;
    } cases[] = {
        {FieldType::Integer, QVariant(qint64{-5}), QVariant(qint64{-5}), "-5"},
        {FieldType::Float, QVariant(2.25), QVariant(2.25), "2.25"},
        {FieldType::Float, QVariant(qint64{3}), QVariant(3.0), "3"},
        {FieldType::Boolean, QVariant(qint64{1}), QVariant(true), "True"},
        {FieldType::Boolean, QVariant(qint64{0}), QVariant(false), "False"},
        {FieldType::Date, QVariant(QStringLiteral("2024-01-05")), QVariant(QDate(2024, 1, 5)),
         "05/01/2024"},
        {FieldType::DateTime, QVariant(QStringLiteral("2024-01-05 07:08:09")),
         QVariant(QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9))), "05/01/2024 07:08:09"},
        {FieldType::DateTime, QVariant(QStringLiteral("2024-01-05T00:00:00")),
         QVariant(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), "05/01/2024"},
        // A fraction finer than a millisecond is cut: the time stays on its own day.
        {FieldType::DateTime, QVariant(QStringLiteral("2025-05-11 23:59:59.9996")),
         QVariant(QDateTime(QDate(2025, 5, 11), QTime(23, 59, 59, 999))), "11/05/2025 23:59:59"},
        {FieldType::Date, QVariant(QStringLiteral("2025-05-11T23:59:59.99999")),
         QVariant(QDate(2025, 5, 11)), "11/05/2025"},
        {FieldType::String, QVariant(QStringLiteral("Gate")), QVariant(QStringLiteral("Gate")),
         "Gate"},
        {FieldType::String, QVariant(), QVariant(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toTyped(c.type, c.stored, QStringLiteral("F")), c.typed)
            << c.stored.toString().toStdString();
        EXPECT_EQ(toText(c.type, c.stored, QStringLiteral("F")), QLatin1String(c.text))
            << c.stored.toString().toStdString();
    }
}

// Each bad value must throw an EngineError with code InvalidValue that names the field passed in;
// 31/02/2024 fails because February has no 31st.
TEST(FieldValueTest, ValuesThatDoNotFitTheTypeAreEngineErrors) {
    const struct {
        FieldType type;
        QVariant value;
    } cases[] = {
        {FieldType::Integer, QVariant(QStringLiteral("12a"))},
        {FieldType::Float, QVariant(QStringLiteral("x"))},
        {FieldType::Boolean, QVariant(QStringLiteral("maybe"))},
        {FieldType::Date, QVariant(QStringLiteral("31/02/2024"))},
        {FieldType::DateTime, QVariant(QStringLiteral("tomorrow"))},
    };
    for (const auto& c : cases) {
        try {
            toStorage(c.type, c.value, QStringLiteral("Started"));
            ADD_FAILURE() << c.value.toString().toStdString();
        } catch (const EngineError& error) {
            EXPECT_EQ(error.code(), EngineErrorCode::InvalidValue);
            EXPECT_TRUE(error.text().contains(QLatin1String("Started")));
        }
    }
    // Reading back a stored value that is no date throws too, not only assigning one.
    EXPECT_THROW(toTyped(FieldType::Date, QVariant(QStringLiteral("soon")), QStringLiteral("F")),
                 EngineError);
}

}  // namespace
}  // namespace quelm::db
