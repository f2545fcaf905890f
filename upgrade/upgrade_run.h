#pragma once

#include "platform/db/session.h"
#include "quelm_data/ta_table.h"
#include "upgrade/command_switches.h"
#include "upgrade/install_log.h"
#include "upgrade/upgrade_seams.h"
#include "upgrade/upgrade_settings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quelm::upgrade {

// Why a run stops before its work, as set during preparation.
enum StatusCode : int {
    kMayProceed = 0,
    kErrorStarting = -1,
    kInvalidUpgradeFolder = -2,
    kNoFilesToInstall = -4,
    kNoSwitches = -5,
    kUpgradeFolderIsDataFolder = -6,
    kExitingSetup = -7,
    kLinkOutsideUpgradeFolder = -8,
    kUnreadableSettings = -9,
};

// One run of the upgrade program: prepared from the command line when the window is made, then
// worked through once the window shows.
class UpgradeRun {
public:
    // `ownFolder` is where the upgrade program itself lies.
    UpgradeRun(const UpgradeSeams& seams, QString ownFolder);
    ~UpgradeRun();
    UpgradeRun(const UpgradeRun&) = delete;
    UpgradeRun& operator=(const UpgradeRun&) = delete;

    // Reads the switch and the upgrade folder (the arguments after the program's name), finds the
    // folders and checks that there is something to install.
    void prepare(const QStringList& arguments);
    // Shows the stopping message, or runs the check and the upgrade or link installation.
    void work();

    int statusCode() const { return statusCode_; }
    bool ready() const { return ready_; }
    const QString& dataFolder() const { return dataFolder_; }
    const QString& programFolder() const { return programFolder_; }
    const QString& upgradeFolder() const { return upgradeFolder_; }
    const InstallLog& installLog() const { return log_; }
    const QStringList& tableList() const { return tableList_; }

private:
    bool linkOnly() const;
    void readFolders(const CommandSwitch& chosen);
    void readProductKey(int kind);
    void prepareFolders(const QStringList& arguments);
    void showStopMessage();

    void systemCheck();
    void cleanAbsenceCodes();
    bool exclusiveCheck();

    void upgrade();
    bool copyProgramFiles();
    // Sends the new files named back to the upgrade folder, then the old ones back from "tmp".
    void restore(const QStringList& arrived);

    UpgradeSeams seams_;
    QString ownFolder_;
    UpgradeOptions options_;
    db::Session session_;
    db::Database& database_;
    data::TTATable table_;

    int statusCode_ = kMayProceed;
    std::optional<CommandSwitch> switch_;
    bool ready_ = false;
    QString dataFolder_;
    QString programFolder_;
    QString upgradeFolder_;
    QStringList tableList_;
    InstallLog log_;
    QString stopDetail_;  // what the stopping message names, for the codes that name something
};

}  // namespace quelm::upgrade
