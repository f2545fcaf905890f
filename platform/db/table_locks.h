#pragma once

#include <QtGlobal>

namespace quelm::db {

// The locks an open table holds against other programs: the table (shared by every open, alone
// for an exclusive one) and the record in edit. None waits: a conflict returns false. They end
// with the object, and with the program however it ends.
class TableLocks {
public:
    virtual ~TableLocks() = default;
    virtual bool lockTable(bool exclusive) = 0;
    virtual bool lockRecord(qint64 rowid) = 0;
    // Ends the record's lock; on a server this commits what was written while it was held.
    virtual void unlockRecord(qint64 rowid) = 0;
};

}  // namespace quelm::db
