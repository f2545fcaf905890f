#include "upgrade/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelm::upgrade {

namespace {

// The engine's network control file stays with the data folder.
constexpr char kNetworkControlFile[] = "PDOXUSRS.NET";

bool canBeListed(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isReadable();
}

// A rename where it can be done; otherwise the target is cleared out of the way first (it may be
// read-only) and the rename tried again, which copies across file systems.
bool moveFile(const QString& source, const QString& target) {
    if (QFile::rename(source, target)) {
        return true;
    }
    if (QFileInfo::exists(target)) {
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        if (!QFile::remove(target)) {
            return false;
        }
    }
    return QFile::rename(source, target);
}

}  // namespace

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return name;
    }
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator())) {
        return folder + name;
    }
    return folder + QDir::separator() + name;
}

bool sameFolder(const QString& first, const QString& second) {
    if (first.isEmpty() || second.isEmpty()) {
        return first == second;
    }
    const auto canonical = [](const QString& path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
    };
    return canonical(first) == canonical(second);
}

std::optional<QStringList> ordinaryFiles(const QString& folder) {
    if (!canBeListed(folder)) {
        return std::nullopt;
    }
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

bool moveAllFiles(const QString& from, const QString& to) {
    const std::optional<QStringList> files = ordinaryFiles(from);
    if (!files) {
        return false;
    }
    for (const QString& name : *files) {
        if (name == QLatin1String(kNetworkControlFile)) {
            continue;
        }
        if (!moveFile(joinPath(from, name), joinPath(to, name))) {
            return false;
        }
    }
    return true;
}

bool emptyFolder(const QString& folder) {
    if (!canBeListed(folder)) {
        return false;
    }
    const QStringList files =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : files) {
        if (!QFile::remove(joinPath(folder, name))) {
            return false;
        }
    }
    return true;
}

}  // namespace quelm::upgrade
