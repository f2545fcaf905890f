#include "platform/payroll_store/lock_file.h"

#include "link/payroll_objects/status_codes.h"
#include "platform/payroll_store/store_failure.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <thread>

namespace quelm::payroll {

namespace {

constexpr std::int64_t kCompanyByte = 0;
constexpr std::int64_t kFirstEmployeeByte = 1;
constexpr std::chrono::milliseconds kRetryPause{20};

// One byte of the file, to lock as `type` or unlock. Open-file-description locks are owned by
// this open of the file, not by the whole process.
struct flock byteRange(std::int64_t byte, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return range;
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

LockFile::LockFile(const QString& companyPath) : path_(pathFor(companyPath)) {
    descriptor_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
        const Status status = errno == EACCES || errno == EROFS ? kAccessDenied : kUnspecifiedError;
        throw StoreFailure(
            status, QStringLiteral("Cannot open the lock file %1: %2").arg(path_, systemError()));
    }
}

LockFile::~LockFile() {
    ::close(descriptor_);
}

QString LockFile::pathFor(const QString& companyPath) {
    return companyPath + QStringLiteral(".lck");
}

bool LockFile::lockCompanyShared() {
    return lockWithin(kCompanyByte, F_RDLCK);
}

bool LockFile::lockCompanyAlone() {
    return lockWithin(kCompanyByte, F_WRLCK);
}

bool LockFile::lockEmployee(std::int32_t index) {
    return lockWithin(kFirstEmployeeByte + index, F_WRLCK);
}

void LockFile::unlockEmployee(std::int32_t index) noexcept {
    struct flock range = byteRange(kFirstEmployeeByte + index, F_UNLCK);
    // Unlocking a range one holds cannot fail; closing the file would end the lock anyway.
    ::fcntl(descriptor_, F_OFD_SETLK, &range);
}

bool LockFile::lockWithin(std::int64_t byte, short type) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!tryLock(byte, type)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    return true;
}

bool LockFile::tryLock(std::int64_t byte, short type) {
    struct flock range = byteRange(byte, type);
    if (::fcntl(descriptor_, F_OFD_SETLK, &range) == 0) {
        return true;
    }
    if (errno == EAGAIN || errno == EACCES) {
        return false;
    }
    throw StoreFailure(kUnspecifiedError,
                       QStringLiteral("Cannot lock %1: %2").arg(path_, systemError()));
}

}  // namespace quelm::payroll
