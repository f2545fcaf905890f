/*
 * Checks the parts of the environment outside the registry. These are the alias file QUELMDB.INI,
 * Qt's MySQL driver, each alias's server, and the display platform plugin. checkAliasFile appends
 * its own check and hands back the alias names, which checkInstallation passes one by one to
 * checkAliasServer. pluginProblem serves the driver and display checks: it first checks that the
 * file exists under Qt's plugin folder, then tries to load it.
 */
#include "cli/doctor_environment_checks.h"

#include "common/error.h"
#include "platform/db/database_aliases.h"
#include "platform/db/session.h"
#include "platform/profile/profile_file.h"
#include "platform/ui/console_message_seam.h"
#include "quelm_data/ta_table.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <exception>

namespace quelm::cli {

namespace {

using Outcome = DoctorCheck::Outcome;

// What stops the Qt plugin `file` of the plugin folder `kind` from loading; none when it loads.
std::optional<QString> pluginProblem(const QString& kind, const QString& file) {
    // Example: kind "platforms" and file "libqxcb.so" give PLUGINS/platforms/libqxcb.so under Qt's
    // plugins path.
    const QString path = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath))
                             .filePath(kind + QLatin1Char('/') + file);
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("%1 is not installed").arg(path);
    }
    QPluginLoader loader(path);
    if (!loader.load()) {
        return QStringLiteral("%1 does not load: %2").arg(path, loader.errorString());
    }
    return std::nullopt;
}

}  // namespace

std::optional<QStringList> checkAliasFile(QList<DoctorCheck>& checks) {
    const QString name = QStringLiteral("alias file");
    const QString path = profile::profileFilePath(QLatin1String(db::kAliasFileName));
    // A missing alias file returns an empty list rather than nullopt, so the caller sees no
    // aliases instead of an unreadable file.
    if (!QFileInfo::exists(path)) {
        checks.append({name,
                       Outcome::NotSetUp,
                       QStringLiteral("no %1: the data is read from folders").arg(path),
                       {}});
        return QStringList();
    }
    try {
        QStringList aliases;
        for (const db::DatabaseAlias& alias : db::readDatabaseAliases(path)) {
            aliases.append(alias.name);
        }
        checks.append({name,
                       Outcome::Ok,
                       QStringLiteral("%1 names %2").arg(path, aliases.join(QStringLiteral(", "))),
                       {}});
        return aliases;
    } catch (const Error& error) {
        checks.append({name, Outcome::Failing, error.text(),
                       QStringLiteral("mend the line it names (docs/server.md); every export, "
                                      "periods and data command stops until then")});
        // nullopt tells checkInstallation that the file failed, which makes checkDataFolder unable
        // to rule out an alias.
        return std::nullopt;
    }
}

DoctorCheck checkServerDriver() {
    const QString name = QStringLiteral("SQL driver");
    if (const auto problem =
            pluginProblem(QStringLiteral("sqldrivers"), QStringLiteral("libqsqlmysql.so"))) {
        return {name, Outcome::Failing, *problem + QStringLiteral(": no alias can be read"),
                QStringLiteral("install the package libqt6sql6-mysql")};
    }
    return {name, Outcome::Ok, QStringLiteral("Qt's MySQL driver loads"), {}};
}

DoctorCheck checkAliasServer(const QString& alias) {
    const QString name = QStringLiteral("server %1").arg(alias);
    db::Session session;
    ConsoleMessageSeam messages;
    QStringList opened;
    try {
        // The aliases are registered in the session first, so the cursors below can name one as
        // their database.
        db::addDatabaseAliases(session);
        // The five tables are opened read-only in this order, and the first failure ends the loop.
        // Example: if groupdt.db fails, the cause reads "opened emdetail.db, dlyrates.db, then:
        // ERROR".
        for (const char* table :
             {"emdetail.db", "dlyrates.db", "groupdt.db", "groupnm.db", "sysyear.db"}) {
            data::TTATable cursor(session, messages);
            cursor.SetDatabaseName(alias);
            cursor.SetTableName(QLatin1String(table));
            cursor.SetReadOnly(true);
            cursor.Open();
            opened.append(QLatin1String(table));
        }
    } catch (const std::exception& error) {
        return {
            name, Outcome::Failing,
            QStringLiteral("%1%2").arg(
                opened.isEmpty()
                    ? QString()
                    : QStringLiteral("opened %1, then: ").arg(opened.join(QStringLiteral(", "))),
                QString::fromUtf8(error.what())),
            QStringLiteral("start the server, check the alias's Host or Socket, User and "
                           "PasswordFile in QUELMDB.INI, and copy the data there with "
                           "quelm-payroll data copy (docs/server.md)")};
    }
    return {name,
            Outcome::Ok,
            QStringLiteral("logged in; the export's tables open (%1)")
                .arg(opened.join(QStringLiteral(", "))),
            {}};
}

DoctorCheck checkDisplayPlugin() {
    const QString name = QStringLiteral("display plugin");
    // Only the text before the first colon is used: "wayland:opt" selects libqwayland.so. An unset
    // or empty variable selects xcb.
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    const QString platform = chosen.isEmpty() ? QStringLiteral("xcb") : chosen;
    if (const auto problem =
            pluginProblem(QStringLiteral("platforms"), QStringLiteral("libq%1.so").arg(platform))) {
        return {name, Outcome::Failing, *problem + QStringLiteral(": no window can open"),
                QStringLiteral("install the package qt6-qpa-plugins")};
    }
    return {name, Outcome::Ok, QStringLiteral("Qt's %1 platform plugin loads").arg(platform), {}};
}

}  // namespace quelm::cli
