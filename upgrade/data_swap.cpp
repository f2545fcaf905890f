#include "upgrade/data_swap.h"

#include "platform/ui/message_seam.h"
#include "upgrade/folder_files.h"
#include "upgrade/prepared_run.h"
#include "upgrade/program_files.h"
#include "upgrade/program_starter.h"
#include "upgrade/status_view.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::upgrade {

namespace {

QString dataUpdaterName() {
#ifdef Q_OS_WIN
    return QStringLiteral("dbupdate.exe");
#else
    return QStringLiteral("dbupdate");
#endif
}

QString backupFolder(const PreparedRun& run) {
    return joinPath(run.dataFolder, QStringLiteral("tmp"));
}

// Sends the new files named back to the upgrade folder, then the old ones back from "tmp".
void restore(const PreparedRun& run, const UpgradeSeams& seams, const QStringList& arrived) {
    seams.view.setStatus(QStringLiteral("Restoring old Files ..."));
    // The new files go back first, so that the data folder is again exactly the old one and the
    // release can be run again.
    bool restored = true;
    for (const QString& name : arrived) {
        restored =
            moveFile(joinPath(run.dataFolder, name), joinPath(run.upgradeFolder, name)) && restored;
    }
    restored = moveAllFiles(backupFolder(run), run.dataFolder) && restored;
    if (restored) {
        seams.messages.information(QStringLiteral("The old version has been restored"));
    } else {
        seams.messages.error(QStringLiteral(
            "An error occurred moving the old files. You must restoreyour backup of Quelm"));
    }
}

}  // namespace

void swapDataFiles(const PreparedRun& run, const UpgradeSeams& seams) {
    const QString backup = backupFolder(run);
    if (QFileInfo(backup).isDir()) {
        if (!emptyFolder(backup)) {
            seams.messages.error(QStringLiteral("Unable to delete files from ") + backup +
                                 QStringLiteral(".  The Upgrade will now terminate."));
            return;
        }
    } else if (!QDir().mkdir(backup)) {
        seams.messages.error(QStringLiteral("Unable to create directory (") + backup +
                             QStringLiteral(").  The Upgrade will now terminate."));
        return;
    }
    if (!moveAllFiles(run.dataFolder, backup)) {
        seams.messages.error(QStringLiteral(
            "An error occurred moving the old files. You must restore your backup of Quelm"));
        return;
    }
    if (!copyProgramFiles(run, seams)) {
        // The data is in the backup folder by now: it goes back rather than stay there.
        seams.messages.error(QStringLiteral("Error Moving Exe Files."));
        restore(run, seams, {});
        return;
    }
    // The new files that reached the data folder, so that a restore can send them back.
    QStringList arrived;
    if (!moveAllFiles(run.upgradeFolder, run.dataFolder, &arrived)) {
        seams.messages.error(
            QStringLiteral("An error has occurred moving the new files to the Quelm  directory."));
        restore(run, seams, arrived);
        return;
    }
    if (!seams.starter.startDetached(joinPath(run.dataFolder, dataUpdaterName()),
                                     {QStringLiteral("/R")})) {
        seams.messages.error(QStringLiteral("Unable to update new files."));
        restore(run, seams, arrived);
    }
}

}  // namespace quelm::upgrade
