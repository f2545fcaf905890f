/*
 * Clears an old installation's program files: isKept picks the survivors by suffix, and
 * clearFolder deletes the rest and then tries to remove the folder, for each folder that exists.
 */
#include "upgrade/lunvik_cleanup.h"

#include "upgrade/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelm::upgrade {

namespace {

// Compared without regard to letter case: table files here are named in lower case, and a data
// file must never be taken for a program file.
bool isKept(const QFileInfo& entry) {
    static const QStringList kept = {
        QStringLiteral("DB"),  QStringLiteral("MB"),  QStringLiteral("PX"),  QStringLiteral("XG0"),
        QStringLiteral("XG1"), QStringLiteral("XG2"), QStringLiteral("XG3"), QStringLiteral("XG4"),
        QStringLiteral("XG5"), QStringLiteral("XG6"), QStringLiteral("XG7"), QStringLiteral("XG8"),
        QStringLiteral("XG9"), QStringLiteral("dll"), QStringLiteral("so"),  QStringLiteral("dat")};
    // suffix() is the text after the last dot, so "ORDERS.XG3" is kept, while a file with no dot
    // has an empty suffix and is deleted.
    return kept.contains(entry.suffix(), Qt::CaseInsensitive);
}

void clearFolder(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!isKept(entry)) {
            QFile::remove(entry.filePath());
        }
    }
    // rmdir removes only an empty folder, so kept files or subfolders leave the folder in place,
    // and nothing reports it.
    QDir().rmdir(folder);
}

}  // namespace

void clearOldLunvik(const QString& programFolder, const QString& menuFolder) {
    if (!programFolder.isEmpty() && QFileInfo(programFolder).isDir()) {
        clearFolder(programFolder);
    }
    // The empty check comes first because joinPath with an empty menu folder gives a bare
    // "Lunvik", relative to the working folder.
    const QString menu = joinPath(menuFolder, QStringLiteral("Lunvik"));
    if (!menuFolder.isEmpty() && QFileInfo(menu).isDir()) {
        clearFolder(menu);
    }
}

}  // namespace quelm::upgrade
