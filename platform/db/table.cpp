#include "platform/db/table.h"

#include "common/sync_to_disk.h"
#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/record_order.h"
#include "platform/db/session.h"
#include "platform/db/table_file.h"
#include "platform/db/table_schema.h"
#include "platform/db/table_sql.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace quelm::db {

// What an open table holds: its file (with its locks and connection), its columns and the
// columns of the current index's order.
struct OpenTable {
    OpenTable(const Session& session, const QString& databaseName, const QString& tableName,
              bool exclusive, bool readOnly)
        : file(session, databaseName, tableName,
               exclusive ? TableFile::Access::Exclusive : TableFile::Access::Shared,
               readOnly ? EngineConnection::Mode::ReadOnly : EngineConnection::Mode::ReadWrite),
          schema(readTableSchema(file.connection(), file.sqlName())) {
        for (const FieldDefinition& column : schema.columns) {
            columnNames.append(column.name);
        }
    }

    const QString& table() const { return file.sqlName(); }
    EngineConnection& connection() const { return file.connection(); }

    QStringList namesOf(const std::vector<int>& columns) const {
        QStringList names;
        for (const int column : columns) {
            names.append(columnNames.at(column));
        }
        return names;
    }

    void setOrder(std::vector<int> columns) {
        orderColumns = std::move(columns);
        orderNames = namesOf(orderColumns);
        rangeStatement.reset();
    }

    TableFile file;
    TableSchema schema;
    QStringList columnNames;  // in field order
    std::vector<int> orderColumns;
    QStringList orderNames;
    // The statement of ReadKeyRange for the current index and its number of equal keys.
    std::unique_ptr<EngineStatement> rangeStatement;
    qsizetype rangeEqualKeys = -1;
};

struct TTable::Row {
    qint64 rowid = 0;
    std::vector<QVariant> values;
};

TTable::TTable(Session& session) : session_(session) {}

TTable::~TTable() {
    if (open_) {
        closeTable();
    }
}

void TTable::checkInactive(const char* what) const {
    if (Active()) {
        throw EngineError(EngineErrorCode::InvalidState,
                          QStringLiteral("Cannot change %1 of the open table %2.")
                              .arg(QLatin1String(what), tableName_));
    }
}

void TTable::SetDatabaseName(const QString& name) {
    if (name != databaseName_) {
        checkInactive("the database");
        databaseName_ = name;
    }
}

void TTable::SetTableName(const QString& name) {
    if (name != tableName_) {
        checkInactive("the name");
        tableName_ = name;
    }
}

void TTable::SetReadOnly(bool readOnly) {
    if (readOnly != readOnly_) {
        checkInactive("read-only access");
        readOnly_ = readOnly;
    }
}

void TTable::SetExclusive(bool exclusive) {
    if (exclusive != exclusive_) {
        checkInactive("exclusive access");
        exclusive_ = exclusive;
    }
}

void TTable::SetIndexName(const QString& name) {
    if (open_) {
        checkBrowseMode();
        useIndex(name);
    }
    indexName_ = name;
}

bool TTable::Exists() const {
    try {
        const TableLocation location = session_.locateTable(databaseName_, tableName_);
        if (!QFileInfo(location.filePath).isFile()) {
            return false;
        }
        const EngineConnection connection(location.filePath, EngineConnection::Mode::ReadOnly);
        return tableExists(connection, location.sqlName);
    } catch (const EngineError&) {
        return false;
    }
}

void TTable::SetActive(bool active) {
    if (active != Active()) {
        active ? openTable() : closeTable();
    }
}

void TTable::openTable() {
    auto table =
        std::make_unique<OpenTable>(session_, databaseName_, tableName_, exclusive_, readOnly_);
    std::vector<std::unique_ptr<Field>> fields;
    for (const FieldDefinition& column : table->schema.columns) {
        fields.push_back(std::make_unique<Field>(*this, static_cast<int>(fields.size()),
                                                 column.name, column.type));
    }
    open_ = std::move(table);
    try {
        useIndex(indexName_);
    } catch (...) {
        open_.reset();
        throw;
    }
    setFields(std::move(fields));
    setState(DataSetState::Browse);
    First();
}

void TTable::closeTable() {
    if (unsavedChanges_) {
        syncToDisk(open_->file.path());  // as a close does; a failure here has nobody to tell
    }
    lockedRowid_.reset();
    invalidateOrder();
    open_.reset();  // closing the lock file ends this table's locks
    clearFields();
    setState(DataSetState::Inactive);
    unsavedChanges_ = false;
}

void TTable::useIndex(const QString& name) {
    std::vector<int> columns = open_->schema.primaryKey;
    if (!name.isEmpty()) {
        const IndexInfo* index = open_->schema.findIndex(name);
        if (index == nullptr) {
            throw EngineError(
                EngineErrorCode::General,
                QStringLiteral("Table %1 has no index named %2.").arg(tableName_, name));
        }
        columns = index->columns;
    }
    open_->setOrder(std::move(columns));
    invalidateOrder();
}

EngineError TTable::recordDeletedError() const {
    return EngineError(
        EngineErrorCode::RecordDeleted,
        QStringLiteral("A record of %1 was deleted by another program.").arg(tableName_));
}

void TTable::checkWritable() const {
    if (readOnly_) {
        throw EngineError(EngineErrorCode::ReadOnly,
                          QStringLiteral("Table %1 is open read-only.").arg(tableName_));
    }
}

void TTable::checkBrowseMode() {
    switch (State()) {
        case DataSetState::Edit:
        case DataSetState::Insert:
            recordModified() ? Post() : Cancel();
            break;
        case DataSetState::SetKey:
            setState(DataSetState::Browse);
            break;
        case DataSetState::Browse:
        case DataSetState::Inactive:
            break;
    }
}

std::optional<TTable::Row> TTable::fetchFirst(const QString& where, const QVariantList& values,
                                              bool descending) const {
    EngineStatement statement(
        open_->connection(),
        selectFirstSql(open_->table(), open_->columnNames, where, open_->orderNames, descending));
    statement.bind(values);
    if (!statement.step()) {
        return std::nullopt;
    }
    Row row;
    row.rowid = statement.value(0).toLongLong();
    for (int column = 1; column < statement.columnCount(); ++column) {
        row.values.push_back(statement.value(column));
    }
    return row;
}

std::optional<TTable::Row> TTable::fetchRow(qint64 rowid) const {
    return fetchFirst(QStringLiteral("rowid = ?"), {rowid}, false);
}

void TTable::showRow(const Row& row) {
    currentRowid_ = row.rowid;
    setCurrentRecord(row.values);
}

void TTable::invalidateOrder() {
    order_.reset();
}

RecordOrder& TTable::order() {
    if (!order_) {
        order_ = std::make_unique<RecordOrder>(open_->connection(),
                                               selectRowidsSql(open_->table(), open_->orderNames));
    }
    return *order_;
}

qsizetype TTable::currentPosition() {
    auto position = order().position(currentRowid_);
    if (!position) {
        invalidateOrder();  // another program may have added the record since it was read
        position = order().position(currentRowid_);
    }
    // A record another program deleted keeps the place it had.
    positionHint_ = position.value_or(std::min(positionHint_, order().size() - 1));
    return positionHint_;
}

bool TTable::showFromPosition(qsizetype position, int step) {
    for (qsizetype at = position; at >= 0 && at < order().size(); at += step) {
        if (const auto row = fetchRow(order().at(at))) {
            showRow(*row);
            positionHint_ = at;
            return true;
        }
    }
    return false;
}

void TTable::First() {
    checkActive();
    checkBrowseMode();
    if (const auto row = fetchFirst({}, {}, false)) {
        showRow(*row);
        positionHint_ = 0;
        setEndFlags(true, false);
    } else {
        clearCurrentRecord();
        setEndFlags(true, true);
    }
}

void TTable::Last() {
    checkActive();
    checkBrowseMode();
    if (const auto row = fetchFirst({}, {}, true)) {
        showRow(*row);
        setEndFlags(false, true);
    } else {
        clearCurrentRecord();
        setEndFlags(true, true);
    }
}

void TTable::Next() {
    checkActive();
    checkBrowseMode();
    if (Eof()) {
        return;
    }
    const bool moved = showFromPosition(currentPosition() + 1, 1);
    setEndFlags(false, !moved);
}

void TTable::Prior() {
    checkActive();
    checkBrowseMode();
    if (Bof()) {
        return;
    }
    const bool moved = showFromPosition(currentPosition() - 1, -1);
    setEndFlags(!moved, false);
}

int TTable::RecNo() {
    checkActive();
    if (IsEmpty() || State() == DataSetState::Insert || State() == DataSetState::SetKey) {
        return -1;
    }
    return static_cast<int>(currentPosition()) + 1;
}

int TTable::RecordCount() {
    checkActive();
    EngineStatement statement(open_->connection(), countSql(open_->table()));
    statement.step();
    return statement.value(0).toInt();
}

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
    if (keyValues.isEmpty() || keyValues.size() > static_cast<qsizetype>(columns.size())) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("A key search on %1 needs 1 to %2 values, not %3.")
                              .arg(tableName_)
                              .arg(columns.size())
                              .arg(keyValues.size()));
    }
    const std::vector<int> keyColumns(columns.begin(), columns.begin() + keyValues.size());
    const auto row = fetchFirst(equalsCondition(open_->namesOf(keyColumns)),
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
    if (equalKeys.size() >= static_cast<qsizetype>(columns.size())) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("A range read on %1 needs at most %2 equal keys, not %3.")
                              .arg(tableName_)
                              .arg(columns.size() - 1)
                              .arg(equalKeys.size()));
    }
    if (!open_->rangeStatement || open_->rangeEqualKeys != equalKeys.size()) {
        const QStringList names = open_->namesOf(
            {columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(equalKeys.size())});
        open_->rangeStatement = std::make_unique<EngineStatement>(
            open_->connection(),
            selectKeyRangeSql(
                open_->table(), open_->columnNames, names,
                open_->columnNames.at(columns.at(static_cast<size_t>(equalKeys.size()))),
                open_->orderNames));
        open_->rangeEqualKeys = equalKeys.size();
    }
    const std::vector<int> keyColumns(
        columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(equalKeys.size()));
    QVariantList keys = storedValues(keyColumns, equalKeys);
    keys << storedLow << storedHigh;
    EngineStatement& statement = *open_->rangeStatement;
    statement.bind(keys);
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
    std::vector<QVariant> values(static_cast<size_t>(statement.columnCount() - 1));
    while (statement.step()) {
        for (size_t column = 0; column < values.size(); ++column) {
            values[column] = statement.value(static_cast<int>(column) + 1);
        }
        visit(values);
    }
}

bool TTable::Locate(const QString& fieldNames, const QVariantList& values) {
    checkActive();
    checkBrowseMode();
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
    const auto row =
        fetchFirst(equalsCondition(open_->namesOf(columns)), storedValues(columns, values), false);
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

void TTable::Append() {
    beginInsert();
}

void TTable::AppendRecords(const QList<QVariantList>& records) {
    checkActive();
    checkWritable();
    checkBrowseMode();
    std::vector<int> columns(static_cast<size_t>(FieldCount()));
    std::iota(columns.begin(), columns.end(), 0);
    EngineConnection& connection = open_->connection();
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        EngineStatement insert(connection, insertSql(open_->table(), open_->namesOf(columns)));
        for (const QVariantList& record : records) {
            if (record.size() != FieldCount()) {
                throw EngineError(EngineErrorCode::General,
                                  QStringLiteral("A record of %1 values for table %2 of %3 fields.")
                                      .arg(record.size())
                                      .arg(tableName_)
                                      .arg(FieldCount()));
            }
            insert.bind(storedValues(columns, record));
            insert.step();
            insert.reset();
        }
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        connection.rollback();
        throw;
    }
    invalidateOrder();
    unsavedChanges_ = true;
}

void TTable::Insert() {
    beginInsert();
}

void TTable::beginInsert() {
    checkActive();
    checkWritable();
    checkBrowseMode();
    beginBuffer(std::vector<QVariant>(static_cast<size_t>(FieldCount())));
    setState(DataSetState::Insert);
    try {
        DoOnNewRecord();
    } catch (...) {
        setState(DataSetState::Browse);  // the insert is abandoned
        throw;
    }
    resetRecordModified();
}

void TTable::lockCurrentRecord() {
    if (lockedRowid_ == currentRowid_) {
        return;
    }
    if (!open_->file.locks().lockRecord(currentRowid_)) {
        throw EngineError(
            EngineErrorCode::RecordLocked,
            QStringLiteral("A record of %1 is in use by another program.").arg(tableName_));
    }
    lockedRowid_ = currentRowid_;
}

void TTable::releaseRecordLock() {
    if (lockedRowid_) {
        open_->file.locks().unlockRecord(*lockedRowid_);
        lockedRowid_.reset();
    }
}

void TTable::Edit() {
    checkActive();
    checkWritable();
    if (State() == DataSetState::Edit || State() == DataSetState::Insert) {
        return;
    }
    checkBrowseMode();
    if (IsEmpty()) {
        beginInsert();
        return;
    }
    lockCurrentRecord();
    std::optional<Row> row;
    try {
        row = fetchRow(currentRowid_);  // what other programs posted before the lock
    } catch (...) {
        releaseRecordLock();
        throw;
    }
    if (!row) {
        releaseRecordLock();
        throw recordDeletedError();
    }
    showRow(*row);
    beginBuffer(row->values);
    setState(DataSetState::Edit);
    DoAfterEdit();
}

void TTable::insertRecord() {
    std::vector<int> columns;
    QVariantList values;
    for (int i = 0; i < FieldCount(); ++i) {
        const QVariant& value = buffer().at(static_cast<size_t>(i));
        // Fields never assigned are left to the column's default.
        if (modified().at(static_cast<size_t>(i)) || !value.isNull()) {
            columns.push_back(i);
            values.append(value);
        }
    }
    open_->connection().execute(insertSql(open_->table(), open_->namesOf(columns)), values);
    const qint64 rowid = open_->connection().lastInsertRowid();
    invalidateOrder();
    if (const auto row = fetchRow(rowid)) {
        showRow(*row);
    }
}

void TTable::updateRecord() {
    std::vector<int> columns;
    QVariantList values;
    bool orderChanged = false;
    for (int i = 0; i < FieldCount(); ++i) {
        if (modified().at(static_cast<size_t>(i))) {
            columns.push_back(i);
            values.append(buffer().at(static_cast<size_t>(i)));
            orderChanged = orderChanged ||
                           std::find(open_->orderColumns.begin(), open_->orderColumns.end(), i) !=
                               open_->orderColumns.end();
        }
    }
    if (!columns.empty()) {
        values.append(currentRowid_);
        open_->connection().execute(updateSql(open_->table(), open_->namesOf(columns)), values);
        if (open_->connection().changes() == 0) {
            throw recordDeletedError();
        }
    }
    if (orderChanged) {
        invalidateOrder();
    }
    if (const auto row = fetchRow(currentRowid_)) {
        showRow(*row);
    }
    releaseRecordLock();
}

void TTable::Post() {
    checkActive();
    switch (State()) {
        case DataSetState::Insert:
            insertRecord();
            break;
        case DataSetState::Edit:
            updateRecord();
            break;
        case DataSetState::SetKey:
            setState(DataSetState::Browse);
            return;
        case DataSetState::Browse:
        case DataSetState::Inactive:
            return;
    }
    setState(DataSetState::Browse);
    unsavedChanges_ = true;
    setEndFlags(false, false);
    DoAfterPost();
}

void TTable::Cancel() {
    switch (State()) {
        case DataSetState::Edit:
            releaseRecordLock();
            break;
        case DataSetState::Insert:
            break;
        case DataSetState::SetKey:
            setState(DataSetState::Browse);
            return;
        case DataSetState::Browse:
        case DataSetState::Inactive:
            return;
    }
    setState(DataSetState::Browse);
    DoAfterCancel();
}

void TTable::Delete() {
    checkActive();
    if (State() == DataSetState::Insert || State() == DataSetState::SetKey) {
        Cancel();
        return;
    }
    checkWritable();
    if (IsEmpty()) {
        throw EngineError(EngineErrorCode::InvalidState,
                          QStringLiteral("Cannot delete from the empty table %1.").arg(tableName_));
    }
    DoBeforeDelete();
    const bool lockedForEdit = State() == DataSetState::Edit;
    lockCurrentRecord();
    const qsizetype position = currentPosition();
    try {
        open_->connection().execute(deleteSql(open_->table()), {currentRowid_});
    } catch (...) {
        if (!lockedForEdit) {
            releaseRecordLock();
        }
        throw;
    }
    releaseRecordLock();
    setState(DataSetState::Browse);
    unsavedChanges_ = true;
    invalidateOrder();
    // The record that followed takes the deleted one's place; after the last, the one before.
    if (showFromPosition(position, 1)) {
        setEndFlags(false, false);
    } else if (showFromPosition(order().size() - 1, -1)) {
        setEndFlags(false, true);
    } else {
        clearCurrentRecord();
        setEndFlags(true, true);
    }
    DoAfterDelete();
}

void TTable::SaveChanges() {
    checkActive();
    if (!syncToDisk(open_->file.path())) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Cannot write table %1 to disk.").arg(tableName_));
    }
    unsavedChanges_ = false;
}

void TTable::runHandler(const Handler& handler) {
    if (handler) {
        handler(*this);
    }
}

void TTable::DoOnNewRecord() {
    runHandler(onNewRecord_);
}

void TTable::DoAfterEdit() {
    runHandler(afterEdit_);
}

void TTable::DoBeforeDelete() {
    runHandler(beforeDelete_);
}

void TTable::DoAfterDelete() {
    runHandler(afterDelete_);
}

void TTable::DoAfterPost() {
    runHandler(afterPost_);
}

void TTable::DoAfterCancel() {
    runHandler(afterCancel_);
}

}  // namespace quelm::db
