/*
 * Reads the installation folders and the upgrade's options from "Quelm.Ini" through ProfileFile.
 * Each key that is missing falls back to a default, and some defaults depend on the platform or on
 * the upgrade program's own folder.
 */
#include "upgrade/upgrade_settings.h"

#include "platform/profile/profile_file.h"
#include "quelm_data/session_password.h"
#include "upgrade/folder_files.h"

#include <QProcess>
#include <QStandardPaths>

namespace quelm::upgrade {

namespace {

const QString kIniName = QStringLiteral("Quelm.Ini");
const QString kSection = QStringLiteral("Upgrade");

// The platform's place for the programs menu of all users.
QString standardMenuFolder() {
#ifdef Q_OS_WIN
    // Builds the path from the ProgramData environment variable.
    return qEnvironmentVariable("ProgramData") +
           QStringLiteral("\\Microsoft\\Windows\\Start Menu\\Programs");
#else
    const QStringList places =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // Takes the last standard applications location, and falls back to "/usr/share/applications"
    // when none is reported.
    return places.isEmpty() ? QStringLiteral("/usr/share/applications") : places.last();
#endif
}

}  // namespace

InstallationFolders readQuelmIniFolders() {
    const profile::ProfileFile ini(kIniName);
    return {
        ini.readString(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"), QString()),
        ini.readString(QStringLiteral("Exe"), QStringLiteral("Path"), QStringLiteral("C:\\Quelm"))};
}

UpgradeOptions readUpgradeOptions(const QString& ownFolder) {
    const profile::ProfileFile ini(kIniName);
    UpgradeOptions options;
    // The setting is split with shell-style quoting: "\"/opt/q reg\" register" gives "/opt/q reg"
    // and "register".
    options.registerCommand = QProcess::splitCommand(
        ini.readString(kSection, QStringLiteral("RegisterCommand"), QString()));
    // An absent or blank setting splits into an empty list, so the default command applies.
    if (options.registerCommand.isEmpty()) {
        options.registerCommand = {joinPath(ownFolder, QStringLiteral("quelm-payroll")),
                                   QStringLiteral("register")};
    }
    options.menuFolder =
        ini.readString(kSection, QStringLiteral("MenuFolder"), standardMenuFolder());
    // Without the key, the built-in session password is used.
    options.sessionPassword = ini.readString(kSection, QStringLiteral("SessionPassword"),
                                             QLatin1String(data::kBuiltInSessionPassword));
    return options;
}

}  // namespace quelm::upgrade
