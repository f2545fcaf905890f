/*
 * Takes table and record locks as byte-range locks on the table's sidecar lock file and turns the
 * lock file's own errors into engine errors. The table lock is on byte 0, shared or exclusive, and
 * each record lock is exclusive on the byte after its rowid. Exclusive and record locks first
 * require that the lock file was opened writable.
 */
#include "platform/db/table_lock_file.h"

#include "common/shared_file_mode.h"
#include "platform/db/engine_error.h"

namespace quelm::db {

namespace {

constexpr qint64 kTableByte = 0;
// Record bytes follow the table byte; rowids at or above this cannot be locked.
constexpr qint64 kLargestLockableRowid = (qint64{1} << 62);

using LockMode = ByteRangeLockFile::LockMode;

qint64 recordByte(qint64 rowid) {
    if (rowid < 0 || rowid >= kLargestLockableRowid) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Record %1 cannot be locked.").arg(rowid));
    }
    // Rowid 41 maps to byte 42. A negative rowid, or one of 2^62 or more, is refused as an engine
    // error instead of being mapped.
    return rowid + 1;
}

// A folder this program may only read still lets it open tables shared.
ByteRangeLockFile openLockFile(const QString& tableFile) {
    const QString path = tableFile + QStringLiteral(".lck");
    try {
        return ByteRangeLockFile(path, tableFile, ByteRangeLockFile::Access::ReadWriteOrReadOnly);
    } catch (const FileLockError& error) {
        throw EngineError(
            EngineErrorCode::General,
            QStringLiteral("Cannot open the lock file \"%1\": %2").arg(path, error.reason()));
    }
}

}  // namespace

TableLockFile::TableLockFile(const QString& tableFile) : file_(openLockFile(tableFile)) {}

void TableLockFile::checkWritable() const {
    if (!file_.isWritable()) {
        throw EngineError(EngineErrorCode::ReadOnly,
                          QStringLiteral("The lock file \"%1\" is read-only: %2.")
                              .arg(file_.path(), accessProblem(file_.path())));
    }
}

bool TableLockFile::tryLock(qint64 byte, LockMode mode) {
    try {
        // False from the lock file means a conflict and is returned as is; only a failure to lock
        // at all becomes an engine error.
        return file_.tryLock(byte, mode);
    } catch (const FileLockError& error) {
        throw EngineError(
            EngineErrorCode::General,
            QStringLiteral("Cannot lock \"%1\": %2").arg(file_.path(), error.reason()));
    }
}

bool TableLockFile::lockTable(bool exclusive) {
    if (exclusive) {
        checkWritable();
    }
    return tryLock(kTableByte, exclusive ? LockMode::Exclusive : LockMode::Shared);
}

bool TableLockFile::lockRecord(qint64 rowid) {
    checkWritable();
    return tryLock(recordByte(rowid), LockMode::Exclusive);
}

void TableLockFile::unlockRecord(qint64 rowid) {
    // The byte is recomputed from the rowid, so an out-of-range rowid throws here just as in
    // lockRecord; no writability check is made.
    file_.unlock(recordByte(rowid));
}

}  // namespace quelm::db
