#pragma once

#include "platform/db/table_definition.h"
#include "platform/db/table_file.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>

#include <functional>

namespace quelm::data {

// The rows of a table summed into a checksum that no order of the rows changes: each row's
// hash added as a number, with the count.
class TableChecksum {
public:
    void add(const QByteArray& row);
    qint64 rows() const { return rows_; }
    QByteArray hex() const;

private:
    quint64 sums_[4] = {};
    qint64 rows_ = 0;
};

// Reads every row of an open table, giving `visit` its stored values, and sums the values as
// the field types read them, so that the same rows sum alike whichever store holds them.
TableChecksum readRows(const db::TableFile& table, const QList<db::FieldDefinition>& fields,
                       const std::function<void(const QVariantList& stored)>& visit);

qint64 countRows(const db::TableFile& table);

}  // namespace quelm::data
