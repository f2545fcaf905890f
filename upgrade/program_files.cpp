/*
 * Copies a release's program files from the upgrade folder into the program folder, then empties
 * the upgrade folder. copyProgramFiles goes through the masks in a fixed order and copies each
 * match with replace on. It updates the window's caption before each file. upgradeProgramFiles
 * stops with an error message when copyProgramFiles returns false, and otherwise moves on to
 * emptying the upgrade folder.
 */
#include "upgrade/program_files.h"

#include "platform/ui/message_seam.h"
#include "upgrade/folder_files.h"
#include "upgrade/prepared_run.h"
#include "upgrade/status_view.h"
#include "upgrade/ta_files.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::upgrade {

namespace {

// The program files of a release, in the order they are copied. Our libraries carry the
// platform's suffix here.
QStringList programFileMasks() {
    // Copy order is exe, hlp, cnt and dll; off Windows so follows; dat always comes last.
    QStringList masks = {QStringLiteral("*.exe"), QStringLiteral("*.hlp"), QStringLiteral("*.cnt"),
                         QStringLiteral("*.dll")};
#ifndef Q_OS_WIN
    masks.append(QStringLiteral("*.so"));
#endif
    masks.append(QStringLiteral("*.dat"));
    return masks;
}

}  // namespace

bool copyProgramFiles(const PreparedRun& run, const UpgradeSeams& seams) {
    if (!QFileInfo(run.upgradeFolder).isDir()) {
        return false;
    }
    const QDir from(run.upgradeFolder);
    for (const QString& mask : programFileMasks()) {
        // Hidden and system entries are listed too, sorted by name within each mask.
        const QFileInfoList entries = from.entryInfoList(
            {mask}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            // A folder whose name matches a mask is skipped, and so is any file whose name holds
            // "Shell" or "Inst".
            if (entry.isDir() || name.contains(QLatin1String("Shell")) ||
                name.contains(QLatin1String("Inst"))) {
                continue;
            }
            // Pending messages are handled before each copy.
            seams.messages.processPendingMessages();
            // For mask "*.exe" and file "Quelm.exe" on Windows this reads "Installing \*.exe Files
            // - Quelm.exe"; elsewhere the separator is "/".
            seams.view.setCaption(QStringLiteral("Installing ") + QDir::separator() + mask +
                                  QStringLiteral(" Files - ") + name);
            // A file that cannot be copied is passed over, as the old release's copy still works.
            FileCopyTo(entry.filePath(), joinPath(run.programFolder, name), true);
        }
    }
    return true;
}

void upgradeProgramFiles(const PreparedRun& run, const UpgradeSeams& seams) {
    seams.view.setStatus(QStringLiteral("Upgrading Exe Files ..."));
    if (!copyProgramFiles(run, seams)) {
        seams.messages.error(QStringLiteral("Error Moving Exe Files."));
        return;
    }
    seams.view.setStatus(QStringLiteral("Deleting Upgrade Files ..."));
    if (!emptyFolder(run.upgradeFolder)) {
        seams.messages.information(QStringLiteral("Upgrade Complete"));
    }
}

}  // namespace quelm::upgrade
