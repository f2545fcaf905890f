#pragma once

#include "platform/db/session.h"
#include "quelm_data/ta_table.h"
#include "upgrade/prepared_run.h"
#include "upgrade/upgrade_seams.h"

#include <QString>
#include <QStringList>

namespace quelm::upgrade {

// One run of the upgrade program: prepared from the command line when the window is made, then
// worked through once the window shows.
class UpgradeRun {
public:
    // `ownFolder` is where the upgrade program itself lies.
    UpgradeRun(const UpgradeSeams& seams, QString ownFolder);
    ~UpgradeRun();
    UpgradeRun(const UpgradeRun&) = delete;
    UpgradeRun& operator=(const UpgradeRun&) = delete;

    // Prepares the run from the arguments after the program's name (see prepareRun).
    void prepare(const QStringList& arguments);
    // Shows the stopping message, or runs the check and the upgrade or link installation.
    void work();

    int statusCode() const { return prepared_.status; }
    // Prepared with nothing that stops the run before its work.
    bool ready() const { return prepared_.status == kMayProceed; }
    const QString& dataFolder() const { return prepared_.dataFolder; }
    const QString& programFolder() const { return prepared_.programFolder; }
    const QString& upgradeFolder() const { return prepared_.upgradeFolder; }
    const InstallLog& installLog() const { return prepared_.log; }
    const QStringList& tableList() const { return prepared_.tableList; }

private:
    void showStopMessage();

    UpgradeSeams seams_;
    QString ownFolder_;
    db::Session session_;
    db::Database& database_;
    data::TTATable table_;
    PreparedRun prepared_;
};

}  // namespace quelm::upgrade
