#pragma once

#include <QString>

namespace quelm {

// The exclusive lock that every change of a hive holds: an OS lock (flock) on the sidecar file
// "<hive file>.lock", so that it also binds other processes and ends with the process. The hive
// file itself is only ever replaced by rename, so readers need no lock.
class HiveLock {
public:
    // Waits until the lock is held; creates the folder (owner only) and the lock file when
    // missing.
    explicit HiveLock(const QString& hiveFile);
    ~HiveLock();
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    // False when the lock file could not be opened or locked.
    bool isHeld() const { return descriptor_ >= 0; }
    // Why it is not held, when the reason is known ("the folder ... would be made at ...").
    const QString& failure() const { return failure_; }

private:
    int descriptor_ = -1;
    QString failure_;
};

}  // namespace quelm
