#include "upgrade/link_install.h"

#include "common/error.h"
#include "platform/library/deliverable_library.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_seam.h"
#include "upgrade/file_dates.h"
#include "upgrade/folder_files.h"
#include "upgrade/program_starter.h"
#include "upgrade/status_view.h"
#include "upgrade/ta_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelm::upgrade {

namespace {

const QString kBackupFolder = QStringLiteral("SageBacktmp");
// The install log's record of each file put in place.
const QString kLogSection = QStringLiteral("LinkFiles");

const QString kAppPathsKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PAYROLL.EXE");

// Empties the backup folder, or makes it; false (after the box) when neither can be done.
bool prepareBackupFolder(const QString& backup, MessageSeam& messages) {
    if (QFileInfo(backup).isDir()) {
        if (!emptyFolder(backup)) {
            messages.error(QStringLiteral("Unable to delete files from ") + backup +
                           QStringLiteral(".  The Upgrade will now terminate."));
            return false;
        }
    } else if (!QDir().mkdir(backup)) {
        messages.error(QStringLiteral("Unable to create directory (") + backup +
                       QStringLiteral(").  The Upgrade will now terminate."));
        return false;
    }
    return true;
}

// Copies the release's file over the installed one, which it replaces at once and only when
// whole, with the release file's date; then deletes the release's copy unless it is to be kept (a
// copy that cannot be deleted is only left behind: the file is in place).
bool putInPlace(const QString& fresh, const QString& installed, bool keepFresh, QString& failure) {
    const std::optional<QDateTime> date = noteDate(fresh);
    if (!FileCopyTo(fresh, installed, true, &failure)) {
        return false;
    }
    if (!keepFresh) {
        QFile::remove(fresh);
    }
    giveDate(installed, date);
    return true;
}

class LinkFilePlacer {
public:
    LinkFilePlacer(const LinkInstallation& installation, const UpgradeSeams& seams)
        : installation_(installation),
          seams_(seams),
          backup_(joinPath(installation.dataFolder, kBackupFolder)) {}

    // False (after the box) when the file could not be put in place; the payroll's own copy is
    // then still there, whole.
    bool place(const LinkFile& file, const QString& payroll) {
        const QString fresh = joinPath(installation_.upgradeFolder, file.name);
        const QString installed = joinPath(payroll, file.name);
        if (!QFileInfo(fresh).isFile()) {
            // Nothing to replace the payroll's copy with, so it stays where it is; a plain move
            // registers what is there all the same.
            if (file.transfer == Transfer::PlainMove) {
                registerIfMarked(file, installed);
            }
            return true;
        }
        const bool backedUp = file.transfer != Transfer::PlainMove;
        QString failure;
        if (backedUp && QFileInfo(installed).isFile()) {
            // The old copy is saved whole before anything replaces it.
            const QString saved = joinPath(backup_, file.name);
            const std::optional<QDateTime> oldDate = noteDate(installed);
            if (!FileCopyTo(installed, saved, true, &failure)) {
                return refuse(file.name, QStringLiteral("Unable to save ") + installed +
                                             QStringLiteral(" into ") + backup_ +
                                             QStringLiteral(" (") + failure + QStringLiteral(")."));
            }
            giveDate(saved, oldDate);
        }
        if (!putInPlace(fresh, installed, file.transfer == Transfer::CopyWithBackup, failure)) {
            return refuse(file.name, installFailure(file.name, payroll, failure) +
                                         (backedUp ? QStringLiteral("  The payroll files replaced "
                                                                    "so far are saved in ") +
                                                         backup_ + QLatin1Char('.')
                                                   : QString()));
        }
        installation_.log.write(kLogSection, file.name, QStringLiteral("OK"));
        registerIfMarked(file, installed);
        return true;
    }

    // The link and export libraries, into the program folder; no backup.
    bool placeOwnLibrary(const QString& name) {
        const QString fresh = joinPath(installation_.upgradeFolder, name);
        if (!QFileInfo(fresh).isFile()) {
            return true;
        }
        QString failure;
        if (!putInPlace(fresh, joinPath(installation_.programFolder, name), false, failure)) {
            return refuse(name, installFailure(name, installation_.programFolder, failure));
        }
        installation_.log.write(kLogSection, name, QStringLiteral("OK"));
        return true;
    }

private:
    void registerIfMarked(const LinkFile& file, const QString& installed) {
        if (file.registered && QFileInfo(installed).isFile()) {
            QStringList command = installation_.registerCommand;
            const QString program = command.takeFirst();
            seams_.starter.startDetached(program, command << installed);
        }
    }

    static QString installFailure(const QString& name, const QString& folder,
                                  const QString& failure) {
        return QStringLiteral("Unable to install ") + name + QStringLiteral(" into ") + folder +
               QStringLiteral(" (") + failure + QStringLiteral(").");
    }

    bool refuse(const QString& name, const QString& text) {
        installation_.log.write(kLogSection, name, QStringLiteral("FAILED"));
        seams_.messages.error(text + QStringLiteral("  The Upgrade will now terminate."));
        return false;
    }

    const LinkInstallation& installation_;
    const UpgradeSeams& seams_;
    QString backup_;
};

}  // namespace

QString payrollFolder(const Registry& registry) {
    try {
        return registry.readString(Hive::LocalMachine, kAppPathsKey, QStringLiteral("Path"))
            .value_or(QString());
    } catch (const Error&) {
        return {};
    }
}

void installLinkFiles(const LinkInstallation& installation, const UpgradeSeams& seams) {
    if (!prepareBackupFolder(joinPath(installation.dataFolder, kBackupFolder), seams.messages)) {
        return;
    }
    seams.view.setStatus(QStringLiteral("Moving Sage Files ..."));
    LinkFilePlacer placer(installation, seams);
    const QString payroll = payrollFolder(seams.registry);
    if (payroll.isEmpty()) {
        // Without a payroll folder the set has nowhere to go; the Quelm side is still installed.
        seams.messages.information(QStringLiteral("No Version of Sage Detected"));
    } else {
        // A file that cannot be put in place ends the run: going on would mix two versions.
        for (const LinkFile& file : installation.files) {
            if (!placer.place(file, payroll)) {
                return;
            }
        }
    }
    for (const QString& bareName : {QStringLiteral("Vantrel"), QStringLiteral("Ostrum")}) {
        if (!placer.placeOwnLibrary(DeliverableLibrary::fileNameOf(bareName))) {
            return;
        }
    }
}

}  // namespace quelm::upgrade
