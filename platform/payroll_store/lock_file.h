#pragma once

#include "platform/file_lock/byte_range_lock_file.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace quelm::payroll {

// The company's sidecar lock file (the company file's path followed by ".lck"), holding OS
// byte-range locks that other programs honour. Locks belong to this open of the file, so two
// connections in one program exclude each other as two programs do, and every lock ends when the
// file is closed or its program ends. Byte 0 is the company itself: each connection holds it
// shared, replacing the company needs it alone. Byte 1 + index is the employee at that cursor
// index, held alone while a program changes that employee.
class LockFile {
public:
    // How long a lock is waited for before the caller is told that someone else holds it.
    static constexpr std::chrono::milliseconds kWait{2000};

    // Opens (and creates) the lock file of the company at `companyPath`; throws StoreFailure.
    explicit LockFile(const QString& companyPath);

    static QString pathFor(const QString& companyPath);

    // Each waits up to kWait and returns false when the lock stayed with someone else.
    bool lockCompanyShared();
    bool lockCompanyAlone();
    bool lockEmployee(std::int32_t index);
    void unlockEmployee(std::int32_t index) noexcept;

private:
    bool lockWithin(std::int64_t byte, ByteRangeLockFile::LockMode mode);

    ByteRangeLockFile file_;
};

}  // namespace quelm::payroll
