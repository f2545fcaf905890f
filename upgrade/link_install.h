#pragma once

#include "upgrade/command_switches.h"
#include "upgrade/install_log.h"
#include "upgrade/upgrade_seams.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quelm::upgrade {

// The folders and files of a link-only run.
struct LinkInstallation {
    QList<LinkFile> files;
    QString dataFolder;
    QString programFolder;
    QString upgradeFolder;
    QStringList registerCommand;  // program and fixed arguments; the library's path comes last
    InstallLog log;               // gets "OK" or "FAILED" per file in "LinkFiles"
};

// Puts the payroll link files in place: the set into the payroll program's folder (each file it
// replaces saved first into the data folder's "SageBacktmp"), the registered ones registered, and
// the link and export libraries into the program folder, each keeping its date. Each installed
// file is either its old or its new self whatever the moment a write fails; the first file that
// cannot be put in place ends the run with an error box.
void installLinkFiles(const LinkInstallation& installation, const UpgradeSeams& seams);

// Where the payroll program is installed: "Path" of its App Paths entry; empty when unknown.
QString payrollFolder(const Registry& registry);

}  // namespace quelm::upgrade
