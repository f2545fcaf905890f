/*
 * Reads whole tables with a plain SELECT and turns each row into a fixed byte form. Each row's
 * bytes are hashed and summed into a checksum that no order of rows changes, and the rows can also
 * simply be counted.
 */
#include "quelm_data/table_rows.h"

#include "platform/db/engine_connection.h"
#include "platform/db/field_value.h"
#include "platform/db/table_sql.h"
#include "platform/sqlite/sql_identifier.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QtEndian>

namespace quelm::data {

namespace {

// A row's values as the field types read them, in a form that is the same whichever store
// they came from.
void addValue(QByteArray& row, const db::FieldDefinition& field, const QVariant& stored) {
    const QVariant typed = db::toTyped(field.type, stored, field.name);
    QByteArray text;
    if (!typed.isValid() || typed.isNull()) {
        // A null is the single byte 'N', which keeps it apart from an empty string, which becomes
        // "V0:".
        row.append('N');
        return;
    }
    switch (field.type) {
        case db::FieldType::Float:
            // Seventeen significant digits are enough to tell any two different doubles apart.
            text = QByteArray::number(typed.toDouble(), 'g', 17);
            break;
        case db::FieldType::Date:
            text = typed.toDate().toString(Qt::ISODate).toLatin1();
            break;
        case db::FieldType::DateTime:
            text = typed.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
            break;
        default:
            text = typed.toString().toUtf8();
    }
    // The length prefix keeps neighbouring values apart: "ab","c" gives "V2:abV1:c" while "a","bc"
    // gives "V1:aV2:bc".
    row.append('V').append(QByteArray::number(text.size())).append(':').append(text);
}

}  // namespace

void TableChecksum::add(const QByteArray& row) {
    const QByteArray hash = QCryptographicHash::hash(row, QCryptographicHash::Sha256);
    for (int part = 0; part < 4; ++part) {
        // Each 8-byte quarter of the SHA-256 hash is read as a big-endian number and added with
        // unsigned wraparound; addition does not depend on order, so row order leaves the sums
        // unchanged.
        sums_[part] += qFromBigEndian<quint64>(hash.constData() + 8 * part);
    }
    ++rows_;
}

QByteArray TableChecksum::hex() const {
    QByteArray bytes(32, '\0');
    for (int part = 0; part < 4; ++part) {
        qToBigEndian(sums_[part], bytes.data() + 8 * part);
    }
    // Four 8-byte sums give 32 bytes, which is 64 hex characters; a table with no rows gives 64
    // zeros.
    return bytes.toHex();
}

TableChecksum readRows(const db::TableFile& table, const QList<db::FieldDefinition>& fields,
                       const std::function<void(const QVariantList& stored)>& visit) {
    QStringList columns;
    for (const db::FieldDefinition& field : fields) {
        columns.append(quoteIdentifier(field.name));
    }
    db::EngineStatement select(table.connection(), QStringLiteral("SELECT %1 FROM %2")
                                                       .arg(columns.join(QStringLiteral(", ")),
                                                            quoteIdentifier(table.sqlName())));
    TableChecksum checksum;
    QVariantList stored;
    while (select.step()) {
        // One list is reused for every row and cleared each time, so visit must copy whatever it
        // keeps beyond its call.
        stored.clear();
        QByteArray row;
        for (int column = 0; column < fields.size(); ++column) {
            stored.append(select.value(column));
            addValue(row, fields[column], stored.last());
        }
        checksum.add(row);
        visit(stored);
    }
    return checksum;
}

qint64 countRows(const db::TableFile& table) {
    db::EngineStatement count(table.connection(), db::countSql(table.sqlName()));
    // A count query returns one row, so a single step reaches it.
    count.step();
    return count.value(0).toLongLong();
}

}  // namespace quelm::data
