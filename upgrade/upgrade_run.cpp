#include "upgrade/upgrade_run.h"

#include "common/error.h"
#include "platform/db/engine_error.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_seam.h"
#include "upgrade/folder_files.h"
#include "upgrade/link_install.h"
#include "upgrade/lunvik_cleanup.h"
#include "upgrade/program_starter.h"
#include "upgrade/status_view.h"
#include "upgrade/ta_files.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace quelm::upgrade {

namespace {

const QString kDatabaseName = QStringLiteral("AppData");
const QString kLogName = QStringLiteral("TAInst.log");
const QString kCrLf = QStringLiteral("\r\n");
const QString kAbsenceCodesTable = QStringLiteral("abscodes.db");

constexpr std::array<const char*, 4> kProductKeys = {
    "SOFTWARE\\Merrow\\Ostravel", "SOFTWARE\\Merrow\\Quarnis", "SOFTWARE\\Tembry\\Vorsk",
    "SOFTWARE\\Tembry\\Kelbrin"};
// Kind 1 is Quarnis where it is installed, else the older Lunvik.
const QString kLunvikKey = QStringLiteral("SOFTWARE\\Merrow\\Lunvik");

// The program files of a release, in the order they are copied. Our libraries carry the
// platform's suffix here.
QStringList programFileMasks() {
    QStringList masks = {QStringLiteral("*.exe"), QStringLiteral("*.hlp"), QStringLiteral("*.cnt"),
                         QStringLiteral("*.dll")};
#ifndef Q_OS_WIN
    masks.append(QStringLiteral("*.so"));
#endif
    masks.append(QStringLiteral("*.dat"));
    return masks;
}

QString dataUpdaterName() {
#ifdef Q_OS_WIN
    return QStringLiteral("dbupdate.exe");
#else
    return QStringLiteral("dbupdate");
#endif
}

const QString kAnotherApplication = QStringLiteral(
    "Another application appears to be accessing the data files.  Please close down all copies "
    "of Quelm/Pelvane.  Click Retry to check system again or Cancel to stop the installation.");

}  // namespace

UpgradeRun::UpgradeRun(const UpgradeSeams& seams, QString ownFolder)
    : seams_(seams),
      ownFolder_(std::move(ownFolder)),
      database_(session_.AddDatabase(kDatabaseName)),
      table_(session_, seams.messages) {
    table_.SetDatabaseName(kDatabaseName);
    table_.SetExclusive(true);
    table_.SetAutoIncDB(QStringLiteral("dbinc.db"));
}

UpgradeRun::~UpgradeRun() = default;

bool UpgradeRun::linkOnly() const {
    return switch_ && switch_->kind == RunKind::LinkOnly;
}

void UpgradeRun::prepare(const QStringList& arguments) {
    statusCode_ = kMayProceed;
    ready_ = false;
    switch_.reset();
    if (!arguments.isEmpty()) {
        switch_ = findSwitch(arguments.first());
    }
    if (!switch_) {
        statusCode_ = kNoSwitches;
        return;
    }
    if (switch_->question) {
        const Message question{MessageKind::Question, switch_->question->text,
                               switch_->question->caption, MessageButton::Yes | MessageButton::No,
                               MessageButton::No};
        if (seams_.messages.show(question) != MessageButton::Yes) {
            statusCode_ = kExitingSetup;
            seams_.view.setStatus(QString());
            return;
        }
    }
    try {
        options_ = readUpgradeOptions(ownFolder_);
        readFolders(*switch_);
    } catch (const Error& failure) {
        // Settings that cannot be read leave the run without its folders.
        statusCode_ = kUnreadableSettings;
        stopDetail_ = failure.text();
        return;
    }
    if (!linkOnly()) {
        session_.AddPassword(options_.sessionPassword);
        database_.Close();
        database_.SetParam(QStringLiteral("PATH"), dataFolder_);
        try {
            database_.Open();
        } catch (const db::EngineError&) {
            // A missing data folder is reported by the system check, which then stops the run.
        }
    }
    log_.restart();
    log_.write(QStringLiteral("Results"), QStringLiteral("Install"), QStringLiteral("FAIL"));
    prepareFolders(arguments);
}

void UpgradeRun::readFolders(const CommandSwitch& chosen) {
    switch (chosen.folders) {
        case FolderSource::Nowhere:
            break;
        case FolderSource::QuelmIni: {
            const InstallationFolders folders = readQuelmIniFolders();
            dataFolder_ = folders.dataFolder;
            programFolder_ = folders.programFolder;
            break;
        }
        case FolderSource::ProductKey:
            readProductKey(chosen.productKind);
            break;
        case FolderSource::OstravelFolders:
            dataFolder_ = QStringLiteral("C:\\Program Files\\Ostravel\\Data");
            programFolder_ = QStringLiteral("C:\\Program Files\\Ostravel");
            break;
        case FolderSource::LunvikFolders:
            dataFolder_ = QStringLiteral("C:\\Program Files\\Lunvik\\Data");
            programFolder_ = QStringLiteral("C:\\Program Files\\Lunvik");
            break;
    }
    if (chosen.clearsLunvik &&
        programFolder_.contains(QLatin1String("Lunvik"), Qt::CaseInsensitive)) {
        clearOldLunvik(programFolder_, options_.menuFolder);
    }
    // A run that reads no folder keeps no log.
    log_ = InstallLog(dataFolder_.isEmpty() ? QString() : joinPath(dataFolder_, kLogName));
}

void UpgradeRun::readProductKey(int kind) {
    QString key = QLatin1String(kProductKeys.at(static_cast<std::size_t>(kind)));
    std::optional<RegistryKey> opened;
    try {
        if (kind == 1 && !seams_.registry.keyExists(Hive::LocalMachine, key)) {
            key = kLunvikKey;
        }
        opened = seams_.registry.readKey(Hive::LocalMachine, key);
    } catch (const Error&) {
        opened.reset();
    }
    if (!opened) {
        return;
    }
    dataFolder_ = opened->readString(QStringLiteral("DataPath")).value_or(QString());
    programFolder_ = opened->readString(QStringLiteral("ExePath")).value_or(QString());
    if (dataFolder_.isEmpty()) {
        seams_.messages.error(QStringLiteral("Database path not found"));
    }
    if (programFolder_.isEmpty()) {
        seams_.messages.error(QStringLiteral("Executable path not found"));
    }
}

void UpgradeRun::prepareFolders(const QStringList& arguments) {
    if (arguments.size() == 1) {
        upgradeFolder_ = ownFolder_;
    } else {
        upgradeFolder_ = arguments.at(1);
        if (!QFileInfo(upgradeFolder_).isDir()) {
            statusCode_ = kInvalidUpgradeFolder;
            log_.write(QStringLiteral("Parameters"), QStringLiteral("InstTmpDir"), upgradeFolder_);
            return;
        }
    }
    const std::optional<QStringList> files = ordinaryFiles(upgradeFolder_);
    if (!files || files->isEmpty()) {
        statusCode_ = kNoFilesToInstall;
        log_.write(QStringLiteral("Parameters"), QStringLiteral("InstTmpDirFiles"),
                   QStringLiteral("NoFilesFound"));
        return;
    }
    // Whatever the run copies or moves out of the release is the release's own: a link to a file
    // elsewhere would put that file into the installation.
    if (const std::optional<QString> link = linkLeavingFolder(upgradeFolder_)) {
        statusCode_ = kLinkOutsideUpgradeFolder;
        stopDetail_ = *link;
        log_.write(QStringLiteral("Parameters"), QStringLiteral("InstTmpDirLink"), *link);
        return;
    }
    ready_ = true;
    if (linkOnly()) {
        return;
    }
    try {
        tableList_.clear();
        if (!dataFolder_.isEmpty() && QFileInfo(dataFolder_).isDir()) {
            tableList_ = session_.GetTableNames(kDatabaseName, QStringLiteral("*.db"));
        }
        // Compared as the folders they lead to, so that no spelling moves the data folder into
        // its own backup.
        if (sameFolder(upgradeFolder_, dataFolder_)) {
            ready_ = false;
            statusCode_ = kUpgradeFolderIsDataFolder;
        }
    } catch (const std::exception&) {
        ready_ = false;
        statusCode_ = kErrorStarting;
    }
}

void UpgradeRun::work() {
    if (statusCode_ != kMayProceed) {
        seams_.view.hideWindow();
        showStopMessage();
        return;
    }
    if (!linkOnly()) {
        systemCheck();
    }
    if (!ready_) {
        return;
    }
    if (linkOnly()) {
        installLinkFiles({switch_->linkFiles, dataFolder_, programFolder_, upgradeFolder_,
                          options_.registerCommand, log_},
                         seams_);
    } else {
        upgrade();
    }
}

void UpgradeRun::showStopMessage() {
    switch (statusCode_) {
        case kExitingSetup:
            seams_.messages.information(QStringLiteral("Exiting Setup"));
            break;
        case kUpgradeFolderIsDataFolder:
            seams_.messages.error(QStringLiteral("Upgrade Files CANNOT be Installed ") + kCrLf +
                                  QStringLiteral("on DBPAth ") + upgradeFolder_);
            break;
        case kNoSwitches:
            seams_.messages.error(QStringLiteral("No Switches Set"));
            break;
        case kNoFilesToInstall:
            seams_.messages.error(QStringLiteral("No files found to install") + kCrLf +
                                  upgradeFolder_);
            break;
        case kInvalidUpgradeFolder:
            seams_.messages.error(QStringLiteral("Invalid temporary directory specified"));
            break;
        case kErrorStarting:
            seams_.messages.error(QStringLiteral("Error starting upgrade"));
            break;
        case kUnreadableSettings:
            seams_.messages.error(stopDetail_ +
                                  QStringLiteral(".  The Upgrade will now terminate."));
            break;
        case kLinkOutsideUpgradeFolder:
            seams_.messages.error(QStringLiteral("Upgrade file ") +
                                  joinPath(upgradeFolder_, stopDetail_) +
                                  QStringLiteral(" is a link to a file outside the upgrade folder."
                                                 "  The Upgrade will now terminate."));
            break;
        default:
            break;
    }
}

void UpgradeRun::systemCheck() {
    try {
        const bool folderValid = !dataFolder_.isEmpty() && QFileInfo(dataFolder_).isDir();
        log_.write(
            QStringLiteral("IniFile"), QStringLiteral("DBPath"),
            (folderValid ? QStringLiteral("OK ") : QStringLiteral("INVALID ")) + dataFolder_);
        std::optional<QString> cleanupFailure;
        if (!folderValid) {
            // Without a data folder the engine would look in the working folder instead.
            ready_ = false;
        } else {
            try {
                cleanAbsenceCodes();
            } catch (const std::exception& failure) {
                ready_ = false;
                cleanupFailure = QString::fromUtf8(failure.what());
            }
        }
        bool passed = false;
        for (;;) {
            passed = exclusiveCheck();
            if (passed) {
                log_.write(QStringLiteral("Debug"), QStringLiteral("CheckPoint12"),
                           QStringLiteral("OK"));
                break;
            }
            // Cancel is the default, so that a run nobody answers ends instead of looping.
            const Message box{MessageKind::Error,
                              kAnotherApplication,
                              {},
                              MessageButton::Retry | MessageButton::Cancel,
                              MessageButton::Cancel};
            if (seams_.messages.show(box) != MessageButton::Retry) {
                break;
            }
        }
        if (!passed) {
            ready_ = false;
        } else if (cleanupFailure) {
            // Every table opened, yet the run cannot go on: it says why instead of ending mute.
            seams_.messages.error(QStringLiteral("Unable to clean up the absence codes (") +
                                  kAbsenceCodesTable + QStringLiteral("): ") + *cleanupFailure +
                                  QStringLiteral(".  The Upgrade will now terminate."));
        }
        if (ready_) {
            log_.write(QStringLiteral("Results"), QStringLiteral("Install"), QStringLiteral("OK"));
        }
    } catch (const std::exception&) {
        ready_ = false;
    }
}

void UpgradeRun::cleanAbsenceCodes() {
    table_.SetTableName(kAbsenceCodesTable);
    table_.SetReadOnly(false);
    table_.SetExclusive(true);
    try {
        table_.Open();
        table_.First();
        while (!table_.Eof()) {
            if (table_.FieldByName(QStringLiteral("CodeNo")).AsInteger() >= 16) {
                table_.Delete();
            } else {
                table_.Next();
            }
        }
        table_.Close();
    } catch (...) {
        table_.Close();
        throw;
    }
}

bool UpgradeRun::exclusiveCheck() {
    log_.write(QStringLiteral("DatabaseFiles"), QStringLiteral("Count"),
               QString::number(tableList_.size()));
    if (tableList_.isEmpty()) {
        return false;
    }
    log_.write(QStringLiteral("DatabaseFiles"), QStringLiteral("DBPath"), dataFolder_);
    bool allOpened = true;
    for (const QString& name : tableList_) {
        table_.SetTableName(name);
        try {
            table_.Open();
            table_.Close();
            log_.write(QStringLiteral("DatabaseFiles"), name, QStringLiteral("OK"));
        } catch (const std::exception&) {
            table_.Close();
            log_.write(QStringLiteral("DatabaseFiles"), name, QStringLiteral("FAILED"));
            allOpened = false;
        }
        seams_.messages.processPendingMessages();
    }
    return allOpened;
}

void UpgradeRun::upgrade() {
    seams_.view.setStatus(QStringLiteral("Upgrading Files ..."));
    if (switch_->kind == RunKind::ProgramFiles) {
        seams_.view.setStatus(QStringLiteral("Upgrading Exe Files ..."));
        if (!copyProgramFiles()) {
            seams_.messages.error(QStringLiteral("Error Moving Exe Files."));
            return;
        }
        seams_.view.setStatus(QStringLiteral("Deleting Upgrade Files ..."));
        if (!emptyFolder(upgradeFolder_)) {
            seams_.messages.information(QStringLiteral("Upgrade Complete"));
        }
        return;
    }
    const QString backup = joinPath(dataFolder_, QStringLiteral("tmp"));
    if (QFileInfo(backup).isDir()) {
        if (!emptyFolder(backup)) {
            seams_.messages.error(QStringLiteral("Unable to delete files from ") + backup +
                                  QStringLiteral(".  The Upgrade will now terminate."));
            return;
        }
    } else if (!QDir().mkdir(backup)) {
        seams_.messages.error(QStringLiteral("Unable to create directory (") + backup +
                              QStringLiteral(").  The Upgrade will now terminate."));
        return;
    }
    if (!moveAllFiles(dataFolder_, backup)) {
        seams_.messages.error(QStringLiteral(
            "An error occurred moving the old files. You must restore your backup of Quelm"));
        return;
    }
    if (!copyProgramFiles()) {
        // The data is in the backup folder by now: it goes back rather than stay there.
        seams_.messages.error(QStringLiteral("Error Moving Exe Files."));
        restore({});
        return;
    }
    // The new files that reached the data folder, so that a restore can send them back.
    QStringList arrived;
    if (!moveAllFiles(upgradeFolder_, dataFolder_, &arrived)) {
        seams_.messages.error(
            QStringLiteral("An error has occurred moving the new files to the Quelm  directory."));
        restore(arrived);
        return;
    }
    if (!seams_.starter.startDetached(joinPath(dataFolder_, dataUpdaterName()),
                                      {QStringLiteral("/R")})) {
        seams_.messages.error(QStringLiteral("Unable to update new files."));
        restore(arrived);
    }
}

bool UpgradeRun::copyProgramFiles() {
    if (!QFileInfo(upgradeFolder_).isDir()) {
        return false;
    }
    const QDir from(upgradeFolder_);
    for (const QString& mask : programFileMasks()) {
        const QFileInfoList entries = from.entryInfoList(
            {mask}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            if (entry.isDir() || name.contains(QLatin1String("Shell")) ||
                name.contains(QLatin1String("Inst"))) {
                continue;
            }
            seams_.messages.processPendingMessages();
            seams_.view.setCaption(QStringLiteral("Installing ") + QDir::separator() + mask +
                                   QStringLiteral(" Files - ") + name);
            // A file that cannot be copied is passed over, as the old release's copy still works.
            FileCopyTo(entry.filePath(), joinPath(programFolder_, name), true);
        }
    }
    return true;
}

void UpgradeRun::restore(const QStringList& arrived) {
    seams_.view.setStatus(QStringLiteral("Restoring old Files ..."));
    // The new files go back first, so that the data folder is again exactly the old one and the
    // release can be run again.
    bool restored = true;
    for (const QString& name : arrived) {
        restored =
            moveFile(joinPath(dataFolder_, name), joinPath(upgradeFolder_, name)) && restored;
    }
    restored = moveAllFiles(joinPath(dataFolder_, QStringLiteral("tmp")), dataFolder_) && restored;
    if (restored) {
        seams_.messages.information(QStringLiteral("The old version has been restored"));
    } else {
        seams_.messages.error(QStringLiteral(
            "An error occurred moving the old files. You must restoreyour backup of Quelm"));
    }
}

}  // namespace quelm::upgrade
