/*
 * Makes writes below a folder fail by one of two routes chosen at construction: a private 64 KB
 * tmpfs mounted over the folder and then filled, or, when mounting fails, a zero file-size limit
 * on the whole process. The constructor tries the mount, fill() applies whichever route mounted_
 * selects, the destructor undoes whichever took effect, and cause() names the matching system
 * error.
 */
#include "tests/support/full_disk.h"

#include <QByteArray>
#include <QFile>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace quelm::testing {

namespace {

constexpr char kFiller[] = "/filler";

// Once per process: its own mount namespace whose mounts nobody else sees.
bool privateMounts() {
    // A function-local static, so unsharing runs once per process; MS_REC with MS_PRIVATE keeps
    // later mounts from reaching the parent namespace.
    static const bool done = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

rlimit savedLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    return limit;
}

// Captured at static initialization, before any test lowers the limit, so the destructor restores
// the limit the process started with.
const rlimit kSavedLimit = savedLimit();

}  // namespace

FullDisk::FullDisk(const QString& folder) : folder_(folder) {
    const QByteArray target = QFile::encodeName(folder);
    mounted_ = privateMounts() &&
               ::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k,mode=0777") == 0;
}

FullDisk::~FullDisk() {
    if (limited_) {
        ::setrlimit(RLIMIT_FSIZE, &kSavedLimit);
    }
    if (mounted_) {
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
}

void FullDisk::fill() {
    if (!mounted_) {
        // Writing past the file-size limit raises SIGXFSZ, which would end the process; ignored,
        // the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = kSavedLimit;
        none.rlim_cur = 0;
        limited_ = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
        return;
    }
    QFile filler(folder_ + QLatin1String(kFiller));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return;
    }
    const QByteArray page(4096, 'f');
    // Whole pages first, then single bytes to use up the last partial space, so that afterwards
    // even a one-byte write fails.
    while (filler.write(page) == page.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
}

QString FullDisk::cause() const {
    return QString::fromLocal8Bit(std::strerror(mounted_ ? ENOSPC : EFBIG));
}

}  // namespace quelm::testing
