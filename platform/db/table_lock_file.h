#pragma once

#include "platform/db/table_locks.h"
#include "platform/file_lock/byte_range_lock_file.h"

#include <QString>

namespace quelm::db {

// The locks that tables share between programs: OS byte-range locks on the sidecar file
// "<table file>.lck", never on the table file itself. Byte 0 is the table: read-locked by every
// open, write-locked by an exclusive one. Byte 1 + rowid is that record, write-locked while a
// program holds it in edit. The locks belong to this object's open of the file, so two tables in
// one program exclude each other as two programs would, and they end when the process does.
class TableLockFile final : public TableLocks {
public:
    // Creates the lock file when missing.
    explicit TableLockFile(const QString& tableFile);

    // False when another open conflicts; never waits. Write locks need a lock file this program
    // may write: without one they are an engine error.
    bool lockTable(bool exclusive) override;
    bool lockRecord(qint64 rowid) override;
    void unlockRecord(qint64 rowid) override;

private:
    void checkWritable() const;
    bool tryLock(qint64 byte, ByteRangeLockFile::LockMode mode);

    ByteRangeLockFile file_;
};

}  // namespace quelm::db
