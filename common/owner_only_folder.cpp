/*
 * Makes each missing parent before its child, by recursion, and gives each new folder mode 0700
 * whatever the umask.
 */
#include "common/owner_only_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cerrno>
#include <cstring>

namespace quelm {

std::optional<QString> makeOwnerOnlyFolder(const QString& folder) {
    // A relative path is taken from the current folder and cleaned, so "a/../b" names the folder b
    // there.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (QFileInfo(absolute).isDir()) {
        return std::nullopt;
    }
    const QString parent = QFileInfo(absolute).path();
    // An existing folder has already returned, so this refuses only to create a folder whose
    // parent is the root.
    if (QDir(parent).isRoot()) {
        return QStringLiteral(
                   "the folder %1 would be made at the file system's root (is HOME "
                   "set?)")
            .arg(absolute);
    }
    if (const std::optional<QString> failure = makeOwnerOnlyFolder(parent)) {
        return failure;
    }
    const QByteArray name = QFile::encodeName(absolute);
    // chmod after mkdir: the mode given to mkdir is cut by the umask.
    if ((::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) ||
        ::chmod(name.constData(), S_IRWXU) != 0) {
        return QStringLiteral("cannot make the folder %1: %2")
            .arg(absolute, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return std::nullopt;
}

}  // namespace quelm
