#include "platform/db/table_lock_file.h"

#include "platform/db/engine_error.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace quelm::db {

namespace {

constexpr off_t kTableByte = 0;
// Record bytes follow the table byte; rowids at or above this cannot be locked.
constexpr qint64 kLargestLockableRowid = (qint64{1} << 62);

// Open file description locks: they conflict with every other open of the file, even in this
// process, and with the classic process locks that other programs take.
bool setLock(int descriptor, short type, off_t start) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = 1;
    while (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

off_t recordByte(qint64 rowid) {
    if (rowid < 0 || rowid >= kLargestLockableRowid) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Record %1 cannot be locked.").arg(rowid));
    }
    return static_cast<off_t>(rowid + 1);
}

}  // namespace

TableLockFile::TableLockFile(const QString& tableFile) : path_(tableFile + QStringLiteral(".lck")) {
    const QByteArray name = QFile::encodeName(path_);
    descriptor_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && (errno == EACCES || errno == EROFS)) {
        // A folder this program may only read: shared opens still work.
        descriptor_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        writable_ = false;
    }
    if (descriptor_ < 0) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Cannot open the lock file \"%1\": %2")
                              .arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

TableLockFile::~TableLockFile() {
    ::close(descriptor_);  // releases every lock of this open
}

void TableLockFile::checkWritable() const {
    if (!writable_) {
        throw EngineError(EngineErrorCode::ReadOnly,
                          QStringLiteral("The lock file \"%1\" is read-only.").arg(path_));
    }
}

bool TableLockFile::lockTable(bool exclusive) {
    if (exclusive) {
        checkWritable();
    }
    return setLock(descriptor_, exclusive ? F_WRLCK : F_RDLCK, kTableByte);
}

bool TableLockFile::lockRecord(qint64 rowid) {
    checkWritable();
    return setLock(descriptor_, F_WRLCK, recordByte(rowid));
}

void TableLockFile::unlockRecord(qint64 rowid) {
    setLock(descriptor_, F_UNLCK, recordByte(rowid));
}

}  // namespace quelm::db
