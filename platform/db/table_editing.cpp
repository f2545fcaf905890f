// Inserting, editing and deleting records, with the record locks that guard an edit.
#include "platform/db/table.h"

#include "common/sync_to_disk.h"
#include "platform/db/engine_error.h"
#include "platform/db/open_table.h"
#include "platform/db/record_order.h"
#include "platform/db/table_sql.h"

#include <algorithm>
#include <numeric>

namespace quelm::db {

namespace {

// Within what SQLite binds to one statement, and a statement a server takes at once.
constexpr qsizetype kMostBoundValues = 30000;
constexpr qsizetype kMostRecordsPerInsert = 500;

}  // namespace

void TTable::Append() {
    beginInsert();
}

void TTable::AppendRecords(const QList<QVariantList>& records) {
    checkActive();
    checkWritable();
    checkBrowseMode();
    std::vector<int> columns(static_cast<size_t>(FieldCount()));
    std::iota(columns.begin(), columns.end(), 0);
    for (const QVariantList& record : records) {
        if (record.size() != FieldCount()) {
            throw EngineError(EngineErrorCode::General,
                              QStringLiteral("A record of %1 values for table %2 of %3 fields.")
                                  .arg(record.size())
                                  .arg(tableName_)
                                  .arg(FieldCount()));
        }
    }
    if (records.isEmpty() || columns.empty()) {
        return;
    }
    // Many records to a statement: one round trip each to a server.
    const qsizetype batch =
        std::clamp<qsizetype>(kMostBoundValues / FieldCount(), 1, kMostRecordsPerInsert);
    const QStringList names = open_->namesOf(columns);
    EngineConnection& connection = open_->connection();
    connection.beginWrite();
    try {
        EngineStatement full(connection, insertRowsSql(open_->table(), names, batch));
        for (qsizetype first = 0; first < records.size(); first += batch) {
            const qsizetype count = std::min(batch, records.size() - first);
            QVariantList values;
            for (qsizetype i = first; i < first + count; ++i) {
                values.append(storedValues(columns, records.at(i)));
            }
            if (count == batch) {
                full.bind(values);
                full.step();
                full.reset();
            } else {
                EngineStatement rest(connection, insertRowsSql(open_->table(), names, count));
                rest.bind(values);
                rest.step();
            }
        }
        connection.commit();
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
        const qint64 rowid = *lockedRowid_;
        lockedRowid_
            .reset();  // gone also when ending it fails, as a server's failed commit ends it
        open_->file.locks().unlockRecord(rowid);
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
    open_->connection().execute(
        insertSql(open_->table(), open_->namesOf(columns), open_->connection().dialect()), values);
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
        const QStringList names = open_->namesOf(columns);
        QString sql = updateSql(open_->table(), names);
        values.append(currentRowid_);
        const bool onServer = dialect() == SqlDialect::Server;
        if (onServer) {
            // A cluster's node may have read the record before another node's change to it
            // arrived, under a row lock that binds only this node: the update takes place only
            // over the values the edit read, else it is a conflict to be retried.
            sql += QStringLiteral(" AND ") + equalsCondition(names, SqlDialect::Server);
            for (const int column : columns) {
                values.append(currentRecord().at(static_cast<size_t>(column)));
            }
        }
        open_->connection().execute(sql, values);
        if (open_->connection().changes() == 0) {
            if (onServer && fetchRow(currentRowid_)) {
                throw EngineError(EngineErrorCode::TableBusy,
                                  QStringLiteral("A record of %1 was changed by another program.")
                                      .arg(tableName_));
            }
            throw recordDeletedError();
        }
    }
    // Committed before anything else is read: on a cluster, another node's change that wins
    // over this one ends the transaction, and if that happens during a read the server reports
    // it as a mere warning, so that a commit after the read would commit nothing and succeed.
    releaseRecordLock();
    if (orderChanged) {
        invalidateOrder();
    }
    if (const auto row = fetchRow(currentRowid_)) {
        showRow(*row);
    }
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
    if (!open_->file.onServer() && !syncToDisk(open_->file.path())) {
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
