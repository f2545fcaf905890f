/*
 * Opens, closes and configures a TTable and keeps track of its current record. Settings that
 * decide what is opened may change only while the table is inactive. Opening builds the shared
 * OpenTable state, the fields and the index order, then shows the first record. Records are always
 * fetched again by rowid. Positions come from a RecordOrder of rowids that is read lazily and
 * thrown away whenever it may be stale. Closing syncs posted changes of a folder table to disk.
 */
#include "platform/db/table.h"

#include "common/sync_to_disk.h"
#include "platform/db/engine_error.h"
#include "platform/db/open_table.h"
#include "platform/db/record_order.h"
#include "platform/db/server_connection.h"
#include "platform/db/session.h"
#include "platform/db/table_sql.h"

#include <QFileInfo>

#include <algorithm>

namespace quelm::db {

TTable::TTable(Session& session) : session_(session) {}

// Closing here syncs unsaved changes and drops the locks even when the owner never deactivates the
// table.
TTable::~TTable() {
    if (open_) {
        closeTable();
    }
}

// openTable reads these settings, so they are refused with InvalidState while the table is open.
// Setting the value a field already has passes even then.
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

// Works while the table is open: a pending edit is posted or cancelled first. An unknown index
// throws before indexName_ is assigned, so the old name and order stay.
void TTable::SetIndexName(const QString& name) {
    if (open_) {
        checkBrowseMode();
        useIndex(name);
    }
    indexName_ = name;
}

// Any engine error, such as a file that is not a database, reads as false. A missing folder file
// returns false without opening anything, and an existing one is opened read-only.
bool TTable::Exists() const {
    try {
        const TableLocation location = session_.locateTable(databaseName_, tableName_);
        if (const Database* database = session_.serverDatabase(databaseName_)) {
            return tableExists(serverConnection(*database, location.sqlName), location.sqlName);
        }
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
    // The fields are built before open_ is set, numbered by column order. If the index cannot be
    // applied, the open table is dropped again, leaving the component inactive and without fields.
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
    if (unsavedChanges_ && !open_->file.onServer()) {
        syncToDisk(open_->file.path());  // as a close does; a failure here has nobody to tell
    }
    // The record lock and cached order belong to the open table, so they go with it; a later open
    // reads the order anew.
    lockedRowid_.reset();
    invalidateOrder();
    open_.reset();  // closing the lock file ends this table's locks
    clearFields();
    setState(DataSetState::Inactive);
    unsavedChanges_ = false;
}

void TTable::useIndex(const QString& name) {
    // An empty name uses the primary key columns. An unknown name throws before setOrder, leaving
    // the previous order in place.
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
            // A record that is being edited or inserted is posted only when it was modified;
            // otherwise it is cancelled. Key-setting mode drops the search key.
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
    // Column 0 of the generated select is the rowid; the remaining columns are the field values in
    // field order.
    row.rowid = statement.value(0).toLongLong();
    for (int column = 1; column < statement.columnCount(); ++column) {
        row.values.push_back(statement.value(column));
    }
    return row;
}

std::optional<TTable::Row> TTable::fetchRow(qint64 rowid) const {
    // Empty when another program deleted the record.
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
    // Read on first use and reused until invalidateOrder drops it.
    if (!order_) {
        order_ = std::make_unique<RecordOrder>(open_->connection(),
                                               selectRowidsSql(open_->table(), open_->orderNames));
    }
    return *order_;
}

qsizetype TTable::currentPosition() {
    auto position = order().position(currentRowid_);
    if (!position) {
        // Rereads the order once at most; a rowid that is still absent is a record that was
        // deleted.
        invalidateOrder();  // another program may have added the record since it was read
        position = order().position(currentRowid_);
    }
    // A record another program deleted keeps the place it had.
    positionHint_ = position.value_or(std::min(positionHint_, order().size() - 1));
    return positionHint_;
}

bool TTable::showFromPosition(qsizetype position, int step) {
    // Skips rowids whose rows have vanished: from position 3 with a step of -1 it tries 3, 2, 1
    // and then 0. If none of them is found, the current record stays as it was.
    for (qsizetype at = position; at >= 0 && at < order().size(); at += step) {
        if (const auto row = fetchRow(order().at(at))) {
            showRow(*row);
            positionHint_ = at;
            return true;
        }
    }
    return false;
}

}  // namespace quelm::db
