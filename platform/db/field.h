#pragma once

#include "platform/db/field_value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace quelm::db {

class DataSet;

// One column of an open table or query, read and written through its data set's current record
// (the browsed record, the record in edit or insert, or the search key).
class Field {
public:
    Field(DataSet& dataSet, int index, QString name, FieldType type);

    const QString& FieldName() const { return name_; }
    // 0-based position among the data set's fields.
    int Index() const { return index_; }
    FieldType DataType() const { return type_; }

    bool IsNull() const;
    QVariant Value() const;
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;

    void SetValue(const QVariant& value);
    void SetAsString(const QString& value) { SetValue(QVariant(value)); }
    void SetAsInteger(qint64 value) { SetValue(QVariant(value)); }
    void SetAsFloat(double value) { SetValue(QVariant(value)); }
    void SetAsBoolean(bool value) { SetValue(QVariant(value)); }
    void SetAsDateTime(const QDateTime& value) { SetValue(QVariant(value)); }

private:
    QVariant stored() const;

    DataSet& dataSet_;
    int index_;
    QString name_;
    FieldType type_;
};

}  // namespace quelm::db
