#include "quelm_data/data_copy.h"

#include "common/error.h"
#include "platform/db/engine_connection.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/db/table_definition.h"
#include "platform/db/table_file.h"
#include "platform/db/table_schema.h"
#include "platform/db/table_sql.h"
#include "platform/sqlite/sql_identifier.h"
#include "quelm_data/ta_table.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <vector>

namespace quelm::data {

namespace {

// Rows added in one commit: large enough that commits cost little, small enough to keep a
// server's transaction and the memory of one batch modest.
constexpr int kBatchRows = 5000;

using db::EngineConnection;
using db::TableFile;

TableFile openTable(const db::Session& session, const QString& database, const QString& table,
                    TableFile::Access access) {
    const EngineConnection::Mode mode = access == TableFile::Access::Exclusive
                                            ? EngineConnection::Mode::ReadWrite
                                            : EngineConnection::Mode::ReadOnly;
    return TableFile(session, database, table, access, mode);
}

db::TableDefinition definitionOf(const db::TableSchema& schema) {
    db::TableDefinition definition;
    const auto namesOf = [&schema](const std::vector<int>& columns) {
        QStringList names;
        for (const int column : columns) {
            names.append(schema.columns[static_cast<size_t>(column)].name);
        }
        return names;
    };
    definition.fields = QList<db::FieldDefinition>(schema.columns.begin(), schema.columns.end());
    definition.primaryKey = namesOf(schema.primaryKey);
    for (const db::IndexInfo& index : schema.indexes) {
        // The file's own index of its primary key comes with the key.
        if (!index.name.startsWith(QLatin1String("sqlite_"))) {
            definition.indexes.append({index.name, namesOf(index.columns)});
        }
    }
    return definition;
}

bool sameShape(const db::TableDefinition& left, const db::TableDefinition& right) {
    if (left.fields.size() != right.fields.size() || left.primaryKey != right.primaryKey) {
        return false;
    }
    for (qsizetype i = 0; i < left.fields.size(); ++i) {
        if (left.fields[i].name.compare(right.fields[i].name, Qt::CaseInsensitive) != 0 ||
            left.fields[i].type != right.fields[i].type) {
            return false;
        }
    }
    return true;
}

// A row's values as the field types read them, in a form that is the same whichever store
// they came from.
void addValue(QByteArray& row, const db::FieldDefinition& field, const QVariant& stored) {
    const QVariant typed = db::toTyped(field.type, stored, field.name);
    QByteArray text;
    if (!typed.isValid() || typed.isNull()) {
        row.append('N');
        return;
    }
    switch (field.type) {
        case db::FieldType::Float:
            text = QByteArray::number(typed.toDouble(), 'g', 17);
            break;
        case db::FieldType::Date:
            text = typed.toDate().toString(Qt::ISODate).toLatin1();
            break;
        case db::FieldType::DateTime:
            text = typed.toDateTime().toString(Qt::ISODate).toLatin1();
            break;
        default:
            text = typed.toString().toUtf8();
    }
    row.append('V').append(QByteArray::number(text.size())).append(':').append(text);
}

// The rows of a table summed into a checksum that no order of the rows changes: each row's
// hash added as a number, with the count.
class TableChecksum {
public:
    void add(const QByteArray& row) {
        const QByteArray hash = QCryptographicHash::hash(row, QCryptographicHash::Sha256);
        for (int part = 0; part < 4; ++part) {
            sums_[part] += qFromBigEndian<quint64>(hash.constData() + 8 * part);
        }
        ++rows_;
    }
    qint64 rows() const { return rows_; }
    QByteArray hex() const {
        QByteArray bytes(32, '\0');
        for (int part = 0; part < 4; ++part) {
            qToBigEndian(sums_[part], bytes.data() + 8 * part);
        }
        return bytes.toHex();
    }

private:
    quint64 sums_[4] = {};
    qint64 rows_ = 0;
};

// Reads every row of an open table, giving each its stored values, and sums them.
TableChecksum readRows(const TableFile& table, const QList<db::FieldDefinition>& fields,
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

qint64 countRows(const TableFile& table) {
    db::EngineStatement count(table.connection(), db::countSql(table.sqlName()));
    count.step();
    return count.value(0).toLongLong();
}

struct TablePlan {
    QString from;
    QString to;
    db::TableDefinition definition;
    bool exists = false;
};

class DatabaseCopy {
public:
    DatabaseCopy(db::Session& session, MessageSeam& messages, QString from, QString to,
                 bool replace, const CopyProgress& progress)
        : session_(session),
          messages_(messages),
          from_(std::move(from)),
          to_(std::move(to)),
          replace_(replace),
          progress_(progress) {}

    QList<CopiedTable> run() {
        std::vector<TablePlan> plans;
        for (const QString& name : session_.GetTableNames(from_, QStringLiteral("*.db"))) {
            plans.push_back(plan(name));
        }
        QList<CopiedTable> copied;
        for (const TablePlan& table : plans) {
            copied.append(copy(table));
        }
        return copied;
    }

private:
    // The target's name of a table, as the table component finds it there.
    QString targetName(const QString& sourceName) const {
        TTATable naming(session_, messages_);
        naming.SetDatabaseName(to_);
        naming.SetTableName(sourceName);
        return naming.RealName();
    }

    // Everything about a table that can refuse the copy, found before anything is written.
    TablePlan plan(const QString& name) {
        TablePlan table;
        table.from = name;
        table.to = targetName(name);
        {
            const TableFile source = openTable(session_, from_, name, TableFile::Access::Shared);
            table.definition =
                definitionOf(db::readTableSchema(source.connection(), source.sqlName()));
        }
        db::TTable target(session_);
        target.SetDatabaseName(to_);
        target.SetTableName(table.to);
        table.exists = target.Exists();
        if (!table.exists) {
            return table;
        }
        const TableFile existing = openTable(session_, to_, table.to, TableFile::Access::Shared);
        if (countRows(existing) > 0 && !replace_) {
            throw Error(QStringLiteral("The table %1 of %2 already holds rows; nothing was copied. "
                                       "Copy with --replace to drop them.")
                            .arg(table.to, to_));
        }
        const db::TableDefinition found =
            definitionOf(db::readTableSchema(existing.connection(), existing.sqlName()));
        if (!sameShape(found, table.definition)) {
            throw Error(QStringLiteral("The table %1 of %2 has other fields or another primary key "
                                       "than %3 of %4; nothing was copied. Remove it first.")
                            .arg(table.to, to_, table.from, from_));
        }
        return table;
    }

    CopiedTable copy(const TablePlan& table) {
        if (table.exists) {
            TableFile existing = openTable(session_, to_, table.to, TableFile::Access::Exclusive);
            existing.connection().execute(QStringLiteral("DELETE FROM ") +
                                          quoteIdentifier(existing.sqlName()));
        } else {
            db::createTable(session_, to_, table.to, table.definition);
        }
        const QList<db::FieldDefinition>& fields = table.definition.fields;
        const TableFile source = openTable(session_, from_, table.from, TableFile::Access::Shared);
        const qint64 rows = countRows(source);
        db::TTable target(session_);
        target.SetDatabaseName(to_);
        target.SetTableName(table.to);
        target.SetExclusive(true);
        target.Open();
        QList<QVariantList> batch;
        qint64 copied = 0;
        const auto flush = [&] {
            target.AppendRecords(batch);
            copied += batch.size();
            batch.clear();
            progress_(table.from, copied, rows);
        };
        progress_(table.from, 0, rows);
        const TableChecksum sent = readRows(source, fields, [&](const QVariantList& stored) {
            QVariantList typed;
            for (int column = 0; column < fields.size(); ++column) {
                typed.append(db::toTyped(fields[column].type, stored[column], fields[column].name));
            }
            batch.append(typed);
            if (batch.size() == kBatchRows) {
                flush();
            }
        });
        if (!batch.isEmpty()) {
            flush();
        }
        target.SaveChanges();
        target.Close();
        const TableFile written = openTable(session_, to_, table.to, TableFile::Access::Shared);
        const TableChecksum received = readRows(written, fields, [](const QVariantList&) {});
        if (received.rows() != sent.rows() || received.hex() != sent.hex()) {
            throw Error(QStringLiteral("The copy of %1 differs from the source: %2 rows read, %3 "
                                       "rows on %4 (checksums %5 and %6).")
                            .arg(table.from)
                            .arg(sent.rows())
                            .arg(received.rows())
                            .arg(to_, QString::fromLatin1(sent.hex()),
                                 QString::fromLatin1(received.hex())));
        }
        return {table.from, table.to, sent.rows(), sent.hex()};
    }

    db::Session& session_;
    MessageSeam& messages_;
    QString from_;
    QString to_;
    bool replace_;
    const CopyProgress& progress_;
};

}  // namespace

QList<CopiedTable> copyDatabase(db::Session& session, MessageSeam& messages, const QString& from,
                                const QString& to, bool replace, const CopyProgress& progress) {
    return DatabaseCopy(session, messages, from, to, replace, progress).run();
}

}  // namespace quelm::data
