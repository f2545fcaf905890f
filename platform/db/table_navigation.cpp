// Moving through the records in the current order.
#include "platform/db/table.h"

#include "platform/db/open_table.h"
#include "platform/db/record_order.h"
#include "platform/db/table_sql.h"

namespace quelm::db {

void TTable::First() {
    checkActive();
    checkBrowseMode();
    // The last argument picks the end: false fetches the first record in the current order, and
    // true (in Last) the last one. When none is found the table is empty, and both end flags are
    // set.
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
    // When no record follows, Eof is set, and the next call returns at the check above without
    // querying.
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
    // Positions count from 0 and record numbers from 1, so position 4 is record 5.
    return static_cast<int>(currentPosition()) + 1;
}

int TTable::RecordCount() {
    checkActive();
    // Counts with a query on each call rather than from the current order, and needs no browse
    // mode.
    EngineStatement statement(open_->connection(), countSql(open_->table()));
    statement.step();
    return statement.value(0).toInt();
}

}  // namespace quelm::db
