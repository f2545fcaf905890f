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
#include <QFileInfo>

namespace quelm::upgrade {

namespace {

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

class LinkFilePlacer {
public:
    LinkFilePlacer(const LinkInstallation& installation, const UpgradeSeams& seams, QString payroll)
        : installation_(installation),
          seams_(seams),
          payroll_(std::move(payroll)),
          backup_(joinPath(installation.dataFolder, QStringLiteral("SageBacktmp"))) {}

    void place(const LinkFile& file) {
        const QString fresh = joinPath(installation_.upgradeFolder, file.name);
        const QString installed = joinPath(payroll_, file.name);
        if (file.transfer == Transfer::PlainMove) {
            FileMoveTo(fresh, installed, true);
        } else if (QFileInfo(fresh).isFile()) {
            // The payroll's own copy is only moved aside once its replacement is known to exist.
            const auto transfer =
                file.transfer == Transfer::MoveWithBackup ? &FileMoveTo : &FileCopyTo;
            const QString saved = joinPath(backup_, file.name);
            const std::optional<QDateTime> oldDate = noteDate(installed);
            transfer(installed, saved, true);
            giveDate(saved, oldDate);
            const std::optional<QDateTime> newDate = noteDate(fresh);
            transfer(fresh, installed, true);
            giveDate(installed, newDate);
        } else {
            return;
        }
        if (file.registered && QFileInfo(installed).isFile()) {
            QStringList command = installation_.registerCommand;
            const QString program = command.takeFirst();
            seams_.starter.startDetached(program, command << installed);
        }
    }

private:
    const LinkInstallation& installation_;
    const UpgradeSeams& seams_;
    QString payroll_;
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
    if (!prepareBackupFolder(joinPath(installation.dataFolder, QStringLiteral("SageBacktmp")),
                             seams.messages)) {
        return;
    }
    seams.view.setStatus(QStringLiteral("Moving Sage Files ..."));
    const QString payroll = payrollFolder(seams.registry);
    if (payroll.isEmpty()) {
        // Without a payroll folder the set has nowhere to go; the Quelm side is still installed.
        seams.messages.information(QStringLiteral("No Version of Sage Detected"));
    } else {
        LinkFilePlacer placer(installation, seams, payroll);
        for (const LinkFile& file : installation.files) {
            placer.place(file);
        }
    }
    for (const QString& bareName : {QStringLiteral("Vantrel"), QStringLiteral("Ostrum")}) {
        const QString name = DeliverableLibrary::fileNameOf(bareName);
        const QString fresh = joinPath(installation.upgradeFolder, name);
        const QString installed = joinPath(installation.programFolder, name);
        const std::optional<QDateTime> date = noteDate(fresh);
        FileMoveTo(fresh, installed, true);
        giveDate(installed, date);
    }
}

}  // namespace quelm::upgrade
