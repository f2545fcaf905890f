/*
 * Takes an exclusive flock on "<hive file>.lock" in the constructor and gives it up by closing the
 * descriptor in the destructor, so the lock lasts exactly as long as the object.
 */
#include "platform/registry/hive_lock.h"

#include "common/owner_only_folder.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace quelm {

HiveLock::HiveLock(const QString& hiveFile) {
    if (const std::optional<QString> failure =
            makeOwnerOnlyFolder(QFileInfo(hiveFile).absolutePath())) {
        failure_ = *failure;
        return;
    }
    const QByteArray lockFile = QFile::encodeName(hiveFile + QStringLiteral(".lock"));
    // O_CLOEXEC keeps a started child process from inheriting the descriptor, and with it the
    // lock.
    descriptor_ = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
        return;
    }
    // flock waits until the lock is free; a signal during the wait gives EINTR and the call is
    // retried, and any other error leaves the object unheld.
    while (::flock(descriptor_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(descriptor_);
            descriptor_ = -1;
            return;
        }
    }
}

HiveLock::~HiveLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);  // closing releases the lock
    }
}

}  // namespace quelm
