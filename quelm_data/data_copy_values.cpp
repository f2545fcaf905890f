#include "quelm_data/data_copy_values.h"

#include "common/error.h"
#include "common/utf8_text.h"
#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/table_definition.h"
#include "platform/db/table_file.h"
#include "platform/sqlite/sql_identifier.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <vector>

namespace quelm::data {

namespace {

// What a server keeps in a text field held by a key or an index (VARCHAR(255), in characters),
// and in any other (TEXT, in bytes).
constexpr qsizetype kLongestIndexedText = 255;
constexpr qsizetype kLongestServerText = 65535;

bool sameStoredValue(const QVariant& left, const QVariant& right) {
    const bool leftText = left.typeId() == QMetaType::QString;
    if (leftText || right.typeId() == QMetaType::QString) {
        return leftText && right.typeId() == QMetaType::QString &&
               left.toString() == right.toString();
    }
    if (left.typeId() == QMetaType::LongLong && right.typeId() == QMetaType::LongLong) {
        return left.toLongLong() == right.toLongLong();
    }
    return left.toDouble() == right.toDouble();
}

// Why the field's type would read the stored value as another value, or not at all; empty when
// it would give it back as it is. A blank date is no date on either side.
QString inexactValue(const db::FieldDefinition& field, const QVariant& stored) {
    if (stored.isNull()) {
        return QString();
    }
    if (stored.typeId() == QMetaType::QByteArray) {
        return QStringLiteral("holds bytes (a BLOB), which would be copied as text");
    }
    QVariant back;
    try {
        const QVariant typed = db::toTyped(field.type, stored, field.name);
        if (typed.isNull()) {
            return QString();
        }
        if (field.type == db::FieldType::Float && !std::isfinite(typed.toDouble())) {
            return QStringLiteral("holds a real that is not finite");
        }
        back = db::toStorage(field.type, typed, field.name);
    } catch (const db::EngineError& error) {
        return error.text();
    }
    if (sameStoredValue(stored, back)) {
        return QString();
    }
    return QStringLiteral("holds '%1', which would be copied as '%2'")
        .arg(stored.toString(), back.toString());
}

// Why a server would not keep the text of the field as it is; empty when it would.
QString textTooLong(const QString& text, bool indexed) {
    if (indexed) {
        const qsizetype characters = text.size() <= kLongestIndexedText
                                         ? text.size()
                                         : static_cast<qsizetype>(text.toUcs4().size());
        if (characters > kLongestIndexedText) {
            return QStringLiteral(
                       "holds a text of %1 characters; the server keeps at most %2 "
                       "in a field of a key or index")
                .arg(characters)
                .arg(kLongestIndexedText);
        }
        return QString();
    }
    if (text.size() * 3 <= kLongestServerText) {
        return QString();
    }
    const qsizetype bytes = text.toUtf8().size();
    if (bytes > kLongestServerText) {
        return QStringLiteral("holds a text of %1 bytes; the server keeps at most %2 in a field")
            .arg(bytes)
            .arg(kLongestServerText);
    }
    return QString();
}

class ValueCheck {
public:
    ValueCheck(const db::TableFile& table, const db::TableDefinition& definition, bool toServer,
               const QString& tableName, const QString& database)
        : table_(table),
          fields_(definition.fields),
          toServer_(toServer),
          tableName_(tableName),
          database_(database),
          exactTexts_(static_cast<size_t>(fields_.size())) {
        const bool rawText = table.connection().dialect() == db::SqlDialect::Sqlite;
        QStringList indexed = definition.primaryKey;
        for (const db::IndexDefinition& index : definition.indexes) {
            indexed += index.fields;
        }
        for (qsizetype column = 0; column < fields_.size(); ++column) {
            const db::FieldDefinition& field = fields_[column];
            const bool text = field.type == db::FieldType::String;
            Column about;
            about.indexed = text && indexed.contains(field.name, Qt::CaseInsensitive);
            about.inKey = definition.primaryKey.contains(field.name, Qt::CaseInsensitive);
            about.rawAt = text && rawText ? rawColumns_++ : -1;
            keyHasText_ = keyHasText_ || (text && about.inKey);
            columns_.push_back(about);
        }
    }

    void run() {
        db::EngineStatement select(table_.connection(), selectSql());
        const int firstRaw = 1 + static_cast<int>(fields_.size());
        while (select.step()) {
            const qint64 rowid = select.value(0).toLongLong();
            for (int column = 0; column < fields_.size(); ++column) {
                const Column& about = columns_[static_cast<size_t>(column)];
                const QVariant raw =
                    about.rawAt < 0 ? QVariant() : select.value(firstRaw + about.rawAt);
                check(rowid, column, select.value(column + 1), raw);
            }
            if (toServer_ && keyHasText_) {
                checkKey(rowid, select);
            }
        }
    }

private:
    struct Column {
        bool indexed = false;
        bool inKey = false;
        int rawAt = -1;  // the column of its text's bytes in the select, after the fields
    };

    // The rowid, every field, and the bytes of each text field's text where the engine reads
    // text decoded (a table file), so that text that is not UTF-8 is seen.
    QString selectSql() const {
        QStringList columns{QStringLiteral("rowid")};
        QStringList raw;
        for (qsizetype column = 0; column < fields_.size(); ++column) {
            const QString name = quoteIdentifier(fields_[column].name);
            columns.append(name);
            if (columns_[static_cast<size_t>(column)].rawAt >= 0) {
                raw.append(QStringLiteral("CASE WHEN typeof(%1) = 'text' THEN CAST(%1 AS BLOB) END")
                               .arg(name));
            }
        }
        return QStringLiteral("SELECT %1 FROM %2")
            .arg((columns + raw).join(QStringLiteral(", ")), quoteIdentifier(table_.sqlName()));
    }

    // Date texts repeat from row to row, and are checked once each.
    void check(qint64 rowid, int column, const QVariant& stored, const QVariant& raw) {
        const db::FieldDefinition& field = fields_[column];
        const bool text = stored.typeId() == QMetaType::QString;
        QSet<QString>& known = exactTexts_[static_cast<size_t>(column)];
        if (text && field.type != db::FieldType::String && known.contains(stored.toString())) {
            return;
        }
        QString fault = inexactValue(field, stored);
        if (fault.isEmpty() && !raw.isNull() && !isValidUtf8(raw.toByteArray())) {
            fault = QStringLiteral("holds text that is not valid UTF-8");
        }
        if (fault.isEmpty() && text && toServer_ && field.type == db::FieldType::String) {
            fault = textTooLong(stored.toString(), columns_[static_cast<size_t>(column)].indexed);
        }
        if (!fault.isEmpty()) {
            refuse(QStringLiteral("record %1 (rowid): the field %2 %3")
                       .arg(rowid)
                       .arg(field.name, fault));
        }
        if (text && field.type != db::FieldType::String) {
            known.insert(stored.toString());
        }
    }

    // The server's unique index of the primary key compares text without its blanks at the end,
    // as a table file's key does not: 'A' and 'A ' are two keys in the file, one on the server.
    // A key with a NULL is never the same as another, on either side.
    void checkKey(qint64 rowid, const db::EngineStatement& select) {
        QString key;
        for (int column = 0; column < fields_.size(); ++column) {
            if (!columns_[static_cast<size_t>(column)].inKey) {
                continue;
            }
            const QVariant stored = select.value(column + 1);
            if (stored.isNull()) {
                return;
            }
            QString part = stored.toString();
            if (fields_[column].type == db::FieldType::String) {
                while (part.endsWith(QLatin1Char(' '))) {
                    part.chop(1);
                }
            }
            key += part + QChar(0);
        }
        if (const auto found = keys_.constFind(key); found != keys_.constEnd()) {
            refuse(QStringLiteral("records %1 and %2 (rowid) have primary keys that differ only "
                                  "by blanks at their end, which the server takes for one key")
                       .arg(*found)
                       .arg(rowid));
        }
        keys_.insert(key, rowid);
    }

    [[noreturn]] void refuse(const QString& what) const {
        throw Error(QStringLiteral("The table %1 of %2, %3; nothing was copied.")
                        .arg(tableName_, database_, what));
    }

    const db::TableFile& table_;
    const QList<db::FieldDefinition>& fields_;
    bool toServer_;
    const QString& tableName_;
    const QString& database_;
    std::vector<Column> columns_;
    int rawColumns_ = 0;
    bool keyHasText_ = false;
    std::vector<QSet<QString>> exactTexts_;
    QHash<QString, qint64> keys_;
};

}  // namespace

void refuseValuesTheTargetWouldChange(const db::TableFile& table,
                                      const db::TableDefinition& definition, bool toServer,
                                      const QString& tableName, const QString& database) {
    ValueCheck(table, definition, toServer, tableName, database).run();
}

}  // namespace quelm::data
