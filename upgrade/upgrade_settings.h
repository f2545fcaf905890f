#pragma once

#include <QString>
#include <QStringList>

namespace quelm::upgrade {

// The folders of a Quelm installation as "Quelm.Ini" names them.
struct InstallationFolders {
    QString dataFolder;     // "DatabaseEngine" / "DBPath", default empty
    QString programFolder;  // "Exe" / "Path", default "C:\Quelm"
};
InstallationFolders readQuelmIniFolders();

// This platform's settings of the upgrade, section "Upgrade" of "Quelm.Ini".
struct UpgradeOptions {
    // "RegisterCommand": the program (and any fixed arguments) that registers a library, started
    // with the library's path as its last argument. Default: `quelm-payroll register` from the
    // upgrade program's own folder.
    QStringList registerCommand;
    // "MenuFolder": the all-users programs menu, whose "Lunvik" folder a Quarnis upgrade clears.
    QString menuFolder;
    // "SessionPassword": the master password of Quelm's protected tables.
    QString sessionPassword;
};
UpgradeOptions readUpgradeOptions(const QString& ownFolder);

}  // namespace quelm::upgrade
