#pragma once

#include <QString>

namespace quelm::testing {

// Makes writes below a folder fail as on a full disk. Where the test may mount, the folder is a
// 64 KB tmpfs in a mount namespace of the test's own (so nothing outside sees it and it goes with
// the process) that fill() fills up; elsewhere fill() lowers this process's file size limit to
// nothing, so that every write fails in the kernel instead. Either lasts until destruction.
class FullDisk {
public:
    // `folder` must exist and be empty.
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // From now on, a write of a new page below the folder fails.
    void fill();
    // The system's text for the failure a write then meets.
    QString cause() const;

private:
    QString folder_;
    bool mounted_ = false;
    bool limited_ = false;
};

}  // namespace quelm::testing
