// Finding records by the current index: keys, ranges, locate and nearest.
#include "platform/db/table.h"

#include "platform/db/engine_error.h"
#include "platform/db/open_table.h"
#include "platform/db/record_order.h"
#include "platform/db/session.h"
#include "platform/db/table_sql.h"

#include <algorithm>

namespace quelm::db {

namespace {

// Whether a server keeps the field's values as numbers; dates and date-times it keeps as text.
bool holdsNumbers(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Boolean;
}

// Only 32- and 64-bit integers and doubles count here, so a bound that is still a string, even a
// string of digits, is not a number.
bool isNumber(const QVariant& stored) {
    const int type = stored.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Int;
}

}  // namespace

SqlDialect TTable::dialect() const {
    return open_->connection().dialect();
}

// Converts each value by the type of the field at the same place in `columns`: columns {3, 1}
// convert the first value as field 3 and the second as field 1. at() throws when `columns` is
// shorter than the values.
QVariantList TTable::storedValues(const std::vector<int>& columns, const QVariantList& values) {
    QVariantList stored;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Field& field = Fields(columns.at(static_cast<size_t>(i)));
        stored.append(toStorage(field.DataType(), values.at(i), field.FieldName()));
    }
    return stored;
}

bool TTable::FindKey(const QVariantList& keyValues) {
    checkActive();
    checkBrowseMode();
    const std::vector<int>& columns = open_->orderColumns;
    if (columns.empty()) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Table %1 has no index to search.").arg(tableName_));
    }
    // A key may be any leading part of the index. On an index of (a, b, c), two values search a
    // and b only, and four values are refused.
    if (keyValues.isEmpty() || keyValues.size() > static_cast<qsizetype>(columns.size())) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("A key search on %1 needs 1 to %2 values, not %3.")
                              .arg(tableName_)
                              .arg(columns.size())
                              .arg(keyValues.size()));
    }
    const std::vector<int> keyColumns(columns.begin(), columns.begin() + keyValues.size());
    const auto row = fetchFirst(equalsCondition(open_->namesOf(keyColumns), dialect()),
                                storedValues(keyColumns, keyValues), false);
    if (!row) {
        return false;
    }
    showRow(*row);
    setEndFlags(false, false);
    return true;
}

void TTable::ReadKeyRange(const QVariantList& equalKeys, const QVariant& low, const QVariant& high,
                          const RangeVisitor& visit) {
    checkActive();
    const std::vector<int>& columns = open_->orderColumns;
    // The bounds belong to the column right after the equal keys. That column is listed twice so
    // that both bounds convert by its type. The equal keys stay as given, since ReadStoredKeyRange
    // converts them itself.
    if (equalKeys.size() < static_cast<qsizetype>(columns.size())) {
        const std::vector<int> ranged(2, columns.at(static_cast<size_t>(equalKeys.size())));
        const QVariantList bounds = storedValues(ranged, {low, high});
        ReadStoredKeyRange(equalKeys, bounds.at(0), bounds.at(1), visit);
        return;
    }
    ReadStoredKeyRange(equalKeys, low, high, visit);
}

void TTable::ReadStoredKeyRange(const QVariantList& equalKeys, const QVariant& storedLow,
                                const QVariant& storedHigh, const RangeVisitor& visit) {
    checkActive();
    checkBrowseMode();
    const std::vector<int>& columns = open_->orderColumns;
    // At least one index column must be left to range over, so an index of three fields takes zero
    // to two equal keys.
    if (equalKeys.size() >= static_cast<qsizetype>(columns.size())) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("A range read on %1 needs at most %2 equal keys, not %3.")
                              .arg(tableName_)
                              .arg(columns.size() - 1)
                              .arg(equalKeys.size()));
    }
    const int ranged = columns.at(static_cast<size_t>(equalKeys.size()));
    // The statement is kept on the open table and reused while the number of equal keys stays the
    // same, since that number alone decides the SQL. Any other count prepares it anew.
    if (!open_->rangeStatement || open_->rangeEqualKeys != equalKeys.size()) {
        const QStringList names = open_->namesOf(
            {columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(equalKeys.size())});
        open_->rangeStatement = std::make_unique<EngineStatement>(
            open_->connection(),
            selectKeyRangeSql(open_->table(), open_->columnNames, names,
                              open_->columnNames.at(ranged), open_->orderNames, dialect()));
        open_->rangeEqualKeys = equalKeys.size();
    }
    if (rangeHoldsNone(ranged, storedLow, storedHigh)) {
        return;
    }
    const std::vector<int> keyColumns(
        columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(equalKeys.size()));
    QVariantList values = storedValues(keyColumns, equalKeys);
    // Values are bound in the order of the marks: the converted equal keys, then the low and the
    // high bound, which arrive already in stored form.
    values << storedLow << storedHigh;
    readRange(*open_->rangeStatement, values, visit);
}

void TTable::ReadStoredKeyRanges(const QVariantList& firstKeys, const QVariant& storedLow,
                                 const QVariant& storedHigh, const RangeVisitor& visit) {
    checkActive();
    checkBrowseMode();
    const std::vector<int>& columns = open_->orderColumns;
    // The first index field takes the list of keys and the second takes the range, so both fields
    // must exist.
    if (columns.size() < 2) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("A range read of many keys on %1 needs an index of two "
                                         "fields or more.")
                              .arg(tableName_));
    }
    // With no keys the IN list would be empty, so the call returns before any SQL is built.
    if (firstKeys.isEmpty() || rangeHoldsNone(columns.at(1), storedLow, storedHigh)) {
        return;
    }
    // This statement is cached like the single-range one, but keyed by the number of keys, because
    // each key has its own mark in the IN list.
    if (!open_->keysRangeStatement || open_->rangeKeys != firstKeys.size()) {
        open_->keysRangeStatement = std::make_unique<EngineStatement>(
            open_->connection(),
            selectKeysRangeSql(open_->table(), open_->columnNames, open_->orderNames.at(0),
                               firstKeys.size(), open_->orderNames.at(1), open_->orderNames));
        open_->rangeKeys = firstKeys.size();
    }
    // One copy of the first index column per key makes every key convert by that field's type:
    // three keys use {c, c, c}.
    QVariantList values = storedValues(
        std::vector<int>(static_cast<size_t>(firstKeys.size()), columns.at(0)), firstKeys);
    values << storedLow << storedHigh;
    readRange(*open_->keysRangeStatement, values, visit);
}

bool TTable::onServer() const {
    return session_.serverDatabase(databaseName_) != nullptr;
}

// True when the range surely holds nothing: on a server, a field not kept as numbers with both
// bounds numbers. A table file compares mixed types itself, and a text bound keeps the range.
bool TTable::rangeHoldsNone(int column, const QVariant& storedLow, const QVariant& storedHigh) {
    // As in a file, where numbers sort before all text: a field of text has none.
    return dialect() == SqlDialect::Server && !holdsNumbers(Fields(column).DataType()) &&
           isNumber(storedLow) && isNumber(storedHigh);
}

void TTable::readRange(EngineStatement& statement, const QVariantList& values,
                       const RangeVisitor& visit) {
    statement.bind(values);
    // The read transaction ends with the reset, also when the visitor fails.
    struct ResetAfterRead {
        EngineStatement& statement;
        ~ResetAfterRead() {
            try {
                statement.reset();
            } catch (const EngineError&) {  // the failure that stopped the read is reported
            }
        }
    } resetAfterRead{statement};
    // One vector serves every row, so the visitor's values are overwritten at the next step and it
    // must copy whatever it keeps.
    std::vector<QVariant> stored;
    while (statement.step()) {
        // A server's statement knows its columns once it has run.
        stored.resize(static_cast<size_t>(statement.columnCount() - 1));
        // Column 0 is the rowid, which the visitor does not get; the rest are the table's columns
        // in order.
        for (size_t column = 0; column < stored.size(); ++column) {
            stored[column] = statement.value(static_cast<int>(column) + 1);
        }
        visit(stored);
    }
}

bool TTable::Locate(const QString& fieldNames, const QVariantList& values) {
    checkActive();
    checkBrowseMode();
    // Field names are split at ';' and trimmed, so "Name; City" names Name and City, and a
    // trailing ';' adds no field. Any fields may be given, not only those of the index.
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != values.size()) {
        throw EngineError(
            EngineErrorCode::General,
            QStringLiteral("Locate on %1 needs one value per field.").arg(tableName_));
    }
    std::vector<int> columns;
    for (const QString& name : names) {
        columns.push_back(FieldByName(name.trimmed()).Index());
    }
    const auto row = fetchFirst(equalsCondition(open_->namesOf(columns), dialect()),
                                storedValues(columns, values), false);
    if (!row) {
        return false;
    }
    showRow(*row);
    setEndFlags(false, false);
    return true;
}

void TTable::SetKey() {
    checkActive();
    checkBrowseMode();
    // Every field starts as null, and GotoNearest treats the first null as the end of the given
    // key.
    beginBuffer(std::vector<QVariant>(static_cast<size_t>(FieldCount())));
    setState(DataSetState::SetKey);
}

void TTable::GotoNearest() {
    if (State() != DataSetState::SetKey) {
        throw EngineError(EngineErrorCode::InvalidState,
                          QStringLiteral("GotoNearest needs the key-setting mode."));
    }
    const std::vector<QVariant> key = buffer();
    setState(DataSetState::Browse);
    std::vector<int> columns;
    QVariantList values;
    // Only leading index fields count. On an index of (a, b, c) with a and c set but b null, the
    // search uses a alone.
    for (const int column : open_->orderColumns) {
        const QVariant& value = key.at(static_cast<size_t>(column));
        if (value.isNull()) {
            break;  // the key is the leading fields that were given
        }
        columns.push_back(column);
        values.append(value);
    }
    if (values.isEmpty()) {
        First();
        return;
    }
    // Finds the first record at or after the key in index order. When every record lies before the
    // key, the last record becomes current instead.
    if (const auto row = fetchFirst(atOrAfterCondition(open_->namesOf(columns)), values, false)) {
        showRow(*row);
        setEndFlags(false, false);
    } else {
        Last();
    }
}

int TTable::IndexFieldCount() const {
    return open_ ? static_cast<int>(open_->orderColumns.size()) : 0;
}

Field& TTable::IndexFields(int index) {
    if (index < 0 || index >= IndexFieldCount()) {
        throw EngineError(EngineErrorCode::FieldNotFound,
                          QStringLiteral("Index field %1 out of range.").arg(index));
    }
    return Fields(open_->orderColumns.at(static_cast<size_t>(index)));
}

}  // namespace quelm::db
