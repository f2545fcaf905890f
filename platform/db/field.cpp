/*
 * Reads and writes one column through its data set's field buffer. Reads convert the stored value
 * with toTyped or toText, and writes convert it with toStorage, so the buffer only ever receives
 * stored-form values.
 */
#include "platform/db/field.h"

#include "platform/db/data_set.h"

namespace quelm::db {

Field::Field(DataSet& dataSet, int index, QString name, FieldType type)
    : dataSet_(dataSet), index_(index), name_(std::move(name)), type_(type) {}

// Each read asks the data set afresh, so a field follows whichever record is current at the
// moment.
QVariant Field::stored() const {
    return dataSet_.fieldBuffer(index_);
}

bool Field::IsNull() const {
    return stored().isNull();
}

QVariant Field::Value() const {
    return toTyped(type_, stored(), name_);
}

QString Field::AsString() const {
    return toText(type_, stored(), name_);
}

// A blank field reads as zero, false or an invalid date, as a new record's fields do.
qint64 Field::AsInteger() const {
    // A non-null value is first converted by the field's own type and then to an integer. A Float
    // field holding 2.5 reads as 3 here, because integerStorage rounds with llround.
    const QVariant value = stored();
    return value.isNull() ? 0 : toTyped(FieldType::Integer, Value(), name_).toLongLong();
}

double Field::AsFloat() const {
    // On a Date field, Value() is a QDate, and floatStorage turns it into the number that
    // dayNumber gives.
    const QVariant value = stored();
    return value.isNull() ? 0.0 : toTyped(FieldType::Float, Value(), name_).toDouble();
}

bool Field::AsBoolean() const {
    const QVariant value = stored();
    return !value.isNull() && toTyped(FieldType::Boolean, Value(), name_).toBool();
}

QDate Field::AsDate() const {
    const QVariant value = stored();
    return value.isNull() ? QDate() : toTyped(FieldType::Date, Value(), name_).toDate();
}

QDateTime Field::AsDateTime() const {
    const QVariant value = stored();
    return value.isNull() ? QDateTime() : toTyped(FieldType::DateTime, Value(), name_).toDateTime();
}

// The value is converted and checked before it reaches the buffer. A value that does not fit
// throws InvalidValue and leaves the buffer unchanged.
void Field::SetValue(const QVariant& value) {
    dataSet_.setFieldBuffer(index_, toStorage(type_, value, name_));
}

}  // namespace quelm::db
