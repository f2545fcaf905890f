/*
 * Turns the command line into a PreparedRun for later steps. The first argument picks the switch,
 * and its question may cancel the run. Options and folders are read next, and for a run that is
 * not link-only the database is reopened on the data folder. The log is then restarted and the
 * release folder checked. Each problem sets run.status and returns early, so the caller decides
 * from the status whether to go on.
 */
#include "upgrade/prepared_run.h"

#include "common/error.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_seam.h"
#include "upgrade/folder_files.h"
#include "upgrade/lunvik_cleanup.h"
#include "upgrade/status_view.h"

#include <QFileInfo>

#include <array>

namespace quelm::upgrade {

namespace {

const QString kLogName = QStringLiteral("TAInst.log");

constexpr std::array<const char*, 4> kProductKeys = {
    "SOFTWARE\\Merrow\\Ostravel", "SOFTWARE\\Merrow\\Quarnis", "SOFTWARE\\Tembry\\Vorsk",
    "SOFTWARE\\Tembry\\Kelbrin"};
// Kind 1 is Quarnis where it is installed, else the older Lunvik.
const QString kLunvikKey = QStringLiteral("SOFTWARE\\Merrow\\Lunvik");

void readProductKey(int kind, const UpgradeSeams& seams, PreparedRun& run) {
    // The kind indexes kProductKeys; for kind 1 the key is replaced by kLunvikKey when its own key
    // does not exist on this machine.
    QString key = QLatin1String(kProductKeys.at(static_cast<std::size_t>(kind)));
    std::optional<RegistryKey> opened;
    try {
        if (kind == 1 && !seams.registry.keyExists(Hive::LocalMachine, key)) {
            key = kLunvikKey;
        }
        opened = seams.registry.readKey(Hive::LocalMachine, key);
    } catch (const Error&) {
        opened.reset();
    }
    // A registry error or a key that cannot be opened leaves both folders empty with no box; only
    // an opened key lacking a value shows an error.
    if (!opened) {
        return;
    }
    run.dataFolder = opened->readString(QStringLiteral("DataPath")).value_or(QString());
    run.programFolder = opened->readString(QStringLiteral("ExePath")).value_or(QString());
    // Each missing path gets its own box, but the run goes on with that folder empty.
    if (run.dataFolder.isEmpty()) {
        seams.messages.error(QStringLiteral("Database path not found"));
    }
    if (run.programFolder.isEmpty()) {
        seams.messages.error(QStringLiteral("Executable path not found"));
    }
}

void readFolders(const UpgradeSeams& seams, PreparedRun& run) {
    const CommandSwitch& chosen = *run.chosen;
    switch (chosen.folders) {
        case FolderSource::Nowhere:
            break;
        case FolderSource::QuelmIni: {
            const InstallationFolders folders = readQuelmIniFolders();
            run.dataFolder = folders.dataFolder;
            run.programFolder = folders.programFolder;
            break;
        }
        case FolderSource::ProductKey:
            readProductKey(chosen.productKind, seams, run);
            break;
        case FolderSource::OstravelFolders:
            run.dataFolder = QStringLiteral("C:\\Program Files\\Ostravel\\Data");
            run.programFolder = QStringLiteral("C:\\Program Files\\Ostravel");
            break;
        case FolderSource::LunvikFolders:
            run.dataFolder = QStringLiteral("C:\\Program Files\\Lunvik\\Data");
            run.programFolder = QStringLiteral("C:\\Program Files\\Lunvik");
            break;
    }
    // Clearing runs only when the program folder's name contains Lunvik in any letter case, e.g.
    // C:\Program Files\LUNVIK, and it uses options.menuFolder.
    if (chosen.clearsLunvik &&
        run.programFolder.contains(QLatin1String("Lunvik"), Qt::CaseInsensitive)) {
        clearOldLunvik(run.programFolder, run.options.menuFolder);
    }
    // A run that reads no folder keeps no log.
    run.log = InstallLog(run.dataFolder.isEmpty() ? QString() : joinPath(run.dataFolder, kLogName));
}

void prepareFolders(const QStringList& arguments, const QString& ownFolder,
                    const db::Session& session, const db::Database& database, PreparedRun& run) {
    // With only the switch given, the release is the program's own folder; a second argument names
    // the release folder instead, and that folder must already exist.
    if (arguments.size() == 1) {
        run.upgradeFolder = ownFolder;
    } else {
        run.upgradeFolder = arguments.at(1);
        if (!QFileInfo(run.upgradeFolder).isDir()) {
            run.status = kInvalidUpgradeFolder;
            run.log.write(QStringLiteral("Parameters"), QStringLiteral("InstTmpDir"),
                          run.upgradeFolder);
            return;
        }
    }
    // A release that cannot be listed or holds no ordinary, non-hidden files stops the run, since
    // there is nothing to install.
    const std::optional<QStringList> files = ordinaryFiles(run.upgradeFolder);
    if (!files || files->isEmpty()) {
        run.status = kNoFilesToInstall;
        run.log.write(QStringLiteral("Parameters"), QStringLiteral("InstTmpDirFiles"),
                      QStringLiteral("NoFilesFound"));
        return;
    }
    // Whatever the run copies or moves out of the release is the release's own: a link to a file
    // elsewhere would put that file into the installation.
    if (const std::optional<QString> link = linkLeavingFolder(run.upgradeFolder)) {
        run.status = kLinkOutsideUpgradeFolder;
        run.stopDetail = *link;
        run.log.write(QStringLiteral("Parameters"), QStringLiteral("InstTmpDirLink"), *link);
        return;
    }
    if (run.linkOnly()) {
        return;
    }
    try {
        // Anything thrown here as a std::exception, from the table listing or the folder checks,
        // becomes kErrorStarting instead of ending the program.
        if (!run.dataFolder.isEmpty() && QFileInfo(run.dataFolder).isDir()) {
            run.tableList = session.GetTableNames(database.DatabaseName(), QStringLiteral("*.db"));
        }
        // Compared as the folders they lead to, so that no spelling moves the data folder into
        // its own backup.
        if (sameFolder(run.upgradeFolder, run.dataFolder)) {
            run.status = kUpgradeFolderIsDataFolder;
        }
    } catch (const std::exception&) {
        run.status = kErrorStarting;
    }
}

}  // namespace

PreparedRun prepareRun(const QStringList& arguments, const QString& ownFolder,
                       const UpgradeSeams& seams, db::Session& session, db::Database& database) {
    PreparedRun run;
    // An empty argument list or an unknown first word leaves chosen empty, and the run ends with
    // kNoSwitches.
    if (!arguments.isEmpty()) {
        run.chosen = findSwitch(arguments.first());
    }
    if (!run.chosen) {
        run.status = kNoSwitches;
        return run;
    }
    if (run.chosen->question) {
        const Message question{MessageKind::Question, run.chosen->question->text,
                               run.chosen->question->caption,
                               MessageButton::Yes | MessageButton::No, MessageButton::No};
        // No is the default button, so anything but an explicit Yes cancels the run and clears the
        // status text.
        if (seams.messages.show(question) != MessageButton::Yes) {
            run.status = kExitingSetup;
            seams.view.setStatus(QString());
            return run;
        }
    }
    try {
        // Options are read first because readFolders uses options.menuFolder when it clears an old
        // program folder.
        run.options = readUpgradeOptions(ownFolder);
        readFolders(seams, run);
    } catch (const Error& failure) {
        // Settings that cannot be read leave the run without its folders.
        run.status = kUnreadableSettings;
        run.stopDetail = failure.text();
        return run;
    }
    // The data folder is known only now, so the database is closed, pointed at that folder and
    // reopened, after the session's password is added.
    if (!run.linkOnly()) {
        session.AddPassword(run.options.sessionPassword);
        database.Close();
        database.SetParam(QStringLiteral("PATH"), run.dataFolder);
        try {
            database.Open();
        } catch (const db::EngineError&) {
            // A missing data folder is reported by the system check, which then stops the run.
        }
    }
    // The restart comes after readFolders has set the log's path. FAIL is written before any
    // check, so each early return from here on leaves it recorded.
    run.log.restart();
    run.log.write(QStringLiteral("Results"), QStringLiteral("Install"), QStringLiteral("FAIL"));
    prepareFolders(arguments, ownFolder, session, database, run);
    return run;
}

}  // namespace quelm::upgrade
