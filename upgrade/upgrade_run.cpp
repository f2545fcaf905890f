/*
 * Holds one upgrade run from preparation to its work. prepare fills prepared_ through prepareRun,
 * handing it the run's own session and database, and must come before work. work reads only
 * prepared_. It shows the stopping message for any status other than kMayProceed. Otherwise it
 * installs link files, or runs the system check and then either the program-file upgrade or the
 * data swap.
 */
#include "upgrade/upgrade_run.h"

#include "platform/ui/message_seam.h"
#include "upgrade/data_swap.h"
#include "upgrade/folder_files.h"
#include "upgrade/link_install.h"
#include "upgrade/program_files.h"
#include "upgrade/status_view.h"
#include "upgrade/system_check.h"

namespace quelm::upgrade {

namespace {

const QString kDatabaseName = QStringLiteral("AppData");
const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// Members start in declaration order, so session_ exists before database_ binds to the database it
// adds, and before table_ is built on it.
UpgradeRun::UpgradeRun(const UpgradeSeams& seams, QString ownFolder)
    : seams_(seams),
      ownFolder_(std::move(ownFolder)),
      database_(session_.AddDatabase(kDatabaseName)),
      table_(session_, seams.messages) {
    // The table reaches the database by the name given to AddDatabase, opens tables exclusively
    // and uses "dbinc.db" for auto-increment values.
    table_.SetDatabaseName(kDatabaseName);
    table_.SetExclusive(true);
    table_.SetAutoIncDB(QStringLiteral("dbinc.db"));
}

UpgradeRun::~UpgradeRun() = default;

void UpgradeRun::prepare(const QStringList& arguments) {
    prepared_ = prepareRun(arguments, ownFolder_, seams_, session_, database_);
}

void UpgradeRun::work() {
    if (prepared_.status != kMayProceed) {
        seams_.view.hideWindow();
        showStopMessage();
        return;
    }
    // A link-only run skips the system check and never touches the tables.
    if (prepared_.linkOnly()) {
        installLinkFiles(
            {prepared_.chosen->linkFiles, prepared_.dataFolder, prepared_.programFolder,
             prepared_.upgradeFolder, prepared_.options.registerCommand, prepared_.log},
            seams_);
        return;
    }
    // systemCheck reports its own failures, so nothing more is shown here.
    if (!systemCheck(prepared_, table_, seams_.messages)) {
        return;
    }
    seams_.view.setStatus(QStringLiteral("Upgrading Files ..."));
    // Any chosen kind other than ProgramFiles, once link-only is ruled out, swaps the data files.
    if (prepared_.chosen->kind == RunKind::ProgramFiles) {
        upgradeProgramFiles(prepared_, seams_);
    } else {
        swapDataFiles(prepared_, seams_);
    }
}

void UpgradeRun::showStopMessage() {
    // Only kUnreadableSettings and kLinkOutsideUpgradeFolder use stopDetail. The link case joins
    // it to the upgrade folder so that the message names the full path. kMayProceed shows nothing.
    switch (prepared_.status) {
        case kExitingSetup:
            seams_.messages.information(QStringLiteral("Exiting Setup"));
            break;
        case kUpgradeFolderIsDataFolder:
            seams_.messages.error(QStringLiteral("Upgrade Files CANNOT be Installed ") + kCrLf +
                                  QStringLiteral("on DBPAth ") + prepared_.upgradeFolder);
            break;
        case kNoSwitches:
            seams_.messages.error(QStringLiteral("No Switches Set"));
            break;
        case kNoFilesToInstall:
            seams_.messages.error(QStringLiteral("No files found to install") + kCrLf +
                                  prepared_.upgradeFolder);
            break;
        case kInvalidUpgradeFolder:
            seams_.messages.error(QStringLiteral("Invalid temporary directory specified"));
            break;
        case kErrorStarting:
            seams_.messages.error(QStringLiteral("Error starting upgrade"));
            break;
        case kUnreadableSettings:
            seams_.messages.error(prepared_.stopDetail +
                                  QStringLiteral(".  The Upgrade will now terminate."));
            break;
        case kLinkOutsideUpgradeFolder:
            seams_.messages.error(QStringLiteral("Upgrade file ") +
                                  joinPath(prepared_.upgradeFolder, prepared_.stopDetail) +
                                  QStringLiteral(" is a link to a file outside the upgrade folder."
                                                 "  The Upgrade will now terminate."));
            break;
        case kMayProceed:
            break;
    }
}

}  // namespace quelm::upgrade
