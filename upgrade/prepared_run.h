#pragma once

#include "upgrade/command_switches.h"
#include "upgrade/install_log.h"
#include "upgrade/upgrade_seams.h"
#include "upgrade/upgrade_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quelm::db {
class Database;
class Session;
}  // namespace quelm::db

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

// What preparation found out from the command line: the switch, the folders and the tables, or
// the reason the run stops before its work.
struct PreparedRun {
    StatusCode status = kMayProceed;
    std::optional<CommandSwitch> chosen;
    UpgradeOptions options;
    QString dataFolder;
    QString programFolder;
    QString upgradeFolder;
    // The data folder's tables ("*.db"), which the system check opens one by one.
    QStringList tableList;
    InstallLog log;
    QString stopDetail;  // what the stopping message names, for the codes that name something

    bool linkOnly() const { return chosen && chosen->kind == RunKind::LinkOnly; }
};

// Reads the switch and the upgrade folder (the arguments after the program's name), finds the
// folders and checks that there is something to install. Unless the run is link-only, `database`
// is pointed at the data folder found; `ownFolder` is where the upgrade program itself lies.
PreparedRun prepareRun(const QStringList& arguments, const QString& ownFolder,
                       const UpgradeSeams& seams, db::Session& session, db::Database& database);

}  // namespace quelm::upgrade
