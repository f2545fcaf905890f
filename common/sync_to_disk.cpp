/*
 * Opens the path read-only, fsyncs it and closes it. A read-only open also works on a folder,
 * which is what makes a rename in it durable.
 */
#include "common/sync_to_disk.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace quelm {

bool syncToDisk(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

}  // namespace quelm
