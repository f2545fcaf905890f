#include "platform/file_lock/byte_range_lock_file.h"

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

}  // namespace

ByteRangeLockFile::ByteRangeLockFile(const QString& path, Access access) : path_(path) {
    const QByteArray name = QFile::encodeName(path_);
    descriptor_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && access == Access::ReadWriteOrReadOnly &&
        (errno == EACCES || errno == EROFS)) {
        descriptor_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        writable_ = false;
    }
    if (descriptor_ < 0) {
        throw FileLockError(errno, std::generic_category(), "Cannot open the lock file");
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
