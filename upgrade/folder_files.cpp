/*
 * Names, lists and moves files for the upgrade. joinPath and sameFolder work on folder names, and
 * ordinaryFiles lists what a folder offers. moveFile moves one file, and moveAllFiles drives it
 * over such a listing. emptyFolder and linkLeavingFolder clear or check a folder before files pass
 * through it.
 */
#include "upgrade/folder_files.h"

#include "upgrade/ta_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace quelm::upgrade {

namespace {

// The engine's network control file stays with the data folder.
constexpr char kNetworkControlFile[] = "PDOXUSRS.NET";

// An empty name is refused here because QDir("") would list the working folder instead.
bool canBeListed(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isReadable();
}

std::filesystem::path systemPath(const QString& name) {
    return std::filesystem::path(name.toStdU16String());
}

}  // namespace

bool moveFile(const QString& source, const QString& target) {
    // QFile::rename is no help here: across file systems its own copy leaves a short target on a
    // full disk and deletes the source all the same.
    std::error_code failure;
    std::filesystem::rename(systemPath(source), systemPath(target), failure);
    // Any rename failure, for instance across file systems, falls back to FileMoveTo with true as
    // its third argument; false comes back only when both fail.
    return !failure || FileMoveTo(source, target, true);
}

std::optional<QString> linkLeavingFolder(const QString& folder) {
    const QString inside = QFileInfo(folder).canonicalFilePath();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink()) {
            continue;
        }
        // A link that leads nowhere counts as leaving: where it would lead cannot be told.
        const QString leadsTo = entry.canonicalFilePath();
        // The added slash keeps a sibling such as /rel2 from passing as inside /rel, and an
        // unresolvable folder makes every link count as leaving.
        if (leadsTo.isEmpty() || inside.isEmpty() ||
            !leadsTo.startsWith(inside + QLatin1Char('/'))) {
            return entry.fileName();
        }
    }
    return std::nullopt;
}

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return name;
    }
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator())) {
        return folder + name;
    }
    // Example: ("/data", "x") gives "/data/x" on Unix, while "/data/" is not given a second
    // separator.
    return folder + QDir::separator() + name;
}

bool sameFolder(const QString& first, const QString& second) {
    if (first.isEmpty() || second.isEmpty()) {
        return first == second;
    }
    const auto canonical = [](const QString& path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        // canonicalFilePath is empty for a path that does not exist, so such paths are compared
        // cleaned and absolute: a missing "/data/" and "/data" both become "/data".
        return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
    };
    return canonical(first) == canonical(second);
}

std::optional<QStringList> ordinaryFiles(const QString& folder) {
    if (!canBeListed(folder)) {
        return std::nullopt;
    }
    // Hidden and system files are left out, and the names come sorted, which sets the order in
    // which moveAllFiles moves them.
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

bool moveAllFiles(const QString& from, const QString& to, QStringList* moved) {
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
        if (moved) {
            moved->append(name);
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
