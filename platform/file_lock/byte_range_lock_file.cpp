#include "platform/file_lock/byte_range_lock_file.h"

#include "common/shared_file_mode.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <thread>

namespace quelm {

namespace {

constexpr std::chrono::milliseconds kRetryPause{20};

// Sets or clears the lock of one byte, again when a signal interrupts the call. Returns 0 or
// the error number.
int setLock(int descriptor, std::int64_t byte, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(byte);
    range.l_len = 1;
    while (::fcntl(descriptor, F_OFD_SETLK, &range) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Opens the file read-write, creating it when missing; sets `created` when this call made it.
int openOrCreate(const QByteArray& name, bool& created) {
    for (;;) {
        const int descriptor = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (descriptor >= 0 || errno != ENOENT) {
            return descriptor;
        }
        const int made = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (made >= 0 || errno != EEXIST) {  // else another program made it just now
            created = made >= 0;
            return made;
        }
    }
}

}  // namespace

QString FileLockError::reason() const {
    const QString words = QString::fromLocal8Bit(code().message().c_str());
    return detail_.isEmpty() ? words : words + QStringLiteral("; ") + detail_;
}

ByteRangeLockFile::ByteRangeLockFile(const QString& path, const QString& lockedFile, Access access)
    : path_(path) {
    const QByteArray name = QFile::encodeName(path_);
    bool created = false;
    descriptor_ = openOrCreate(name, created);
    const int openError = errno;
    if (descriptor_ < 0 && access == Access::ReadWriteOrReadOnly &&
        (errno == EACCES || errno == EROFS)) {
        descriptor_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        writable_ = false;
    }
    if (descriptor_ < 0) {
        // Why it could not be written says more than why it could not be read after that.
        const int error = openError == EACCES ? EACCES : errno;
        throw FileLockError(error, error == EACCES ? accessProblem(path_) : QString());
    }
    if (created) {
        shareLikeModel(descriptor_, path_, lockedFile);
    }
}

ByteRangeLockFile::~ByteRangeLockFile() {
    ::close(descriptor_);  // ends every lock of this open
}

bool ByteRangeLockFile::tryLock(std::int64_t byte, LockMode mode) {
    const int error = setLock(descriptor_, byte, mode == LockMode::Shared ? F_RDLCK : F_WRLCK);
    if (error == EAGAIN || error == EACCES) {
        return false;  // another open holds the byte
    }
    if (error != 0) {
        throw FileLockError(error, std::generic_category(), "Cannot lock");
    }
    return true;
}

bool ByteRangeLockFile::lockWithin(std::int64_t byte, LockMode mode,
                                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!tryLock(byte, mode)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    return true;
}

void ByteRangeLockFile::unlock(std::int64_t byte) noexcept {
    setLock(descriptor_, byte, F_UNLCK);
}

}  // namespace quelm
