/*
 * Wraps a ByteRangeLockFile as the company's lock file and turns its errors into StoreFailure.
 * Byte 0 stands for the company and byte 1 + index for an employee, and every lock call waits up
 * to kWait.
 */
#include "platform/payroll_store/lock_file.h"

#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/store_failure.h"

#include <QFileInfo>

namespace quelm::payroll {

namespace {

constexpr std::int64_t kCompanyByte = 0;
constexpr std::int64_t kFirstEmployeeByte = 1;

using LockMode = ByteRangeLockFile::LockMode;

ByteRangeLockFile openLockFile(const QString& companyPath) {
    const QString path = LockFile::pathFor(companyPath);
    try {
        return ByteRangeLockFile(path, companyPath);
    } catch (const FileLockError& error) {
        // Refusals by permission or by a read-only file system become kAccessDenied, so callers
        // can tell them from other failures, which become kUnspecifiedError.
        const bool denied = error.code() == std::errc::permission_denied ||
                            error.code() == std::errc::read_only_file_system;
        throw StoreFailure(
            denied ? kAccessDenied : kUnspecifiedError,
            QStringLiteral("Cannot open the lock file %1: %2").arg(path, error.reason()));
    }
}

}  // namespace

LockFile::LockFile(const QString& companyPath) : file_(openLockFile(companyPath)) {}

QString LockFile::pathFor(const QString& companyPath) {
    // Beside the real file: every name the company is reached by shares its locks.
    const QString real = QFileInfo(companyPath).canonicalFilePath();
    return (real.isEmpty() ? companyPath : real) + QStringLiteral(".lck");
}

bool LockFile::lockCompanyShared() {
    return lockWithin(kCompanyByte, LockMode::Shared);
}

bool LockFile::lockCompanyAlone() {
    return lockWithin(kCompanyByte, LockMode::Exclusive);
}

bool LockFile::lockEmployee(std::int32_t index) {
    // Index 0 locks byte 1 and index 4 locks byte 5, so no employee's byte overlaps the company's
    // byte 0.
    return lockWithin(kFirstEmployeeByte + index, LockMode::Exclusive);
}

void LockFile::unlockEmployee(std::int32_t index) noexcept {
    file_.unlock(kFirstEmployeeByte + index);
}

bool LockFile::lockWithin(std::int64_t byte, LockMode mode) {
    try {
        // Waiting out kWait returns false; only failures of the lock call itself become
        // StoreFailure.
        return file_.lockWithin(byte, mode, kWait);
    } catch (const FileLockError& error) {
        throw StoreFailure(kUnspecifiedError,
                           QStringLiteral("Cannot lock %1: %2").arg(file_.path(), error.reason()));
    }
}

}  // namespace quelm::payroll
