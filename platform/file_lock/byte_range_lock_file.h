#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <system_error>

namespace quelm {

// A failure of the system while opening a lock file or taking a lock.
class FileLockError : public std::system_error {
public:
    using std::system_error::system_error;
    // `detail` follows the system's words: what to change when a permission is missing.
    FileLockError(int error, const QString& detail)
        : std::system_error(error, std::generic_category()), detail_(detail) {}

    // The system's words for what went wrong, and what to change when there is something.
    QString reason() const;

private:
    QString detail_;
};

// A sidecar file whose bytes are locked to stand for something else: a table, a company, one of
// their records. The locks are OS byte-range locks of this open of the file (open-file-description
// locks): two opens in one program exclude each other as two programs do, they conflict with the
// classic fcntl record locks of other programs, and they all end when the object closes the file
// or its program ends, however it ends. Failures throw FileLockError, for each caller to report
// as its own error.
class ByteRangeLockFile {
public:
    enum class Access {
        ReadWrite,
        // Where the folder may only be read, an existing file opens read-only and takes shared
        // locks only.
        ReadWriteOrReadOnly,
    };
    enum class LockMode { Shared, Exclusive };

    // Opens the file, creating it when missing with the group and group permissions of
    // `lockedFile`, the file its locks stand for, so that everyone who shares that file can use it.
    ByteRangeLockFile(const QString& path, const QString& lockedFile,
                      Access access = Access::ReadWrite);
    ~ByteRangeLockFile();
    ByteRangeLockFile(const ByteRangeLockFile&) = delete;
    ByteRangeLockFile& operator=(const ByteRangeLockFile&) = delete;

    const QString& path() const { return path_; }
    // False when the file was opened read-only.
    bool isWritable() const { return writable_; }

    // False when another open holds a conflicting lock on the byte; never waits. Locking a byte
    // this open holds already changes its mode.
    bool tryLock(std::int64_t byte, LockMode mode);
    // Tries again until `timeout` has passed; false when the lock stayed with someone else.
    bool lockWithin(std::int64_t byte, LockMode mode, std::chrono::milliseconds timeout);
    // Ends this open's lock of the byte. Nothing is reported: closing the file ends it anyway.
    void unlock(std::int64_t byte) noexcept;

private:
    QString path_;
    int descriptor_ = -1;
    bool writable_ = true;
};

}  // namespace quelm
