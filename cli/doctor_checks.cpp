/*
 * Builds the doctor's report by walking an installation in the order a run meets it. The order is
 * the registry hive and its link settings, then the payroll company and its lock file, then the
 * two ini files, the alias file and each alias's server. After those come the data folder, the
 * export folder and the RemoteSage switch named by Quelm.Ini, and last the link library and
 * display plugin. Later checks use earlier results: checkCompany takes the settings checkSettings
 * returned, and the data folder is matched against the server checks by upper-case alias. A
 * failing Quelm.Ini check turns the three checks it names into "not set up". An extra "set-up"
 * failure is added when no link settings exist.
 */
#include "cli/doctor_checks.h"

#include "cli/doctor_environment_checks.h"

#include "common/error.h"
#include "common/shared_file_mode.h"
#include "export/payroll_settings.h"
#include "export/quelm_export_tables.h"
#include "link/link_settings.h"
#include "platform/db/database_aliases.h"
#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/db/table_schema.h"
#include "platform/library/deliverable_library.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/lock_file.h"
#include "platform/payroll_store/store_failure.h"
#include "platform/payroll_store/store_session.h"
#include "platform/profile/profile_file.h"
#include "platform/registry/registry.h"
#include "upgrade/upgrade_settings.h"

#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace quelm::cli {

namespace {

using Outcome = DoctorCheck::Outcome;

// Only failing() carries a fix: ok and notSetUp leave it empty, and the report shows a fix only
// for failing checks.
DoctorCheck ok(const QString& name, const QString& detail) {
    return {name, Outcome::Ok, detail, {}};
}
DoctorCheck failing(const QString& name, const QString& cause, const QString& fix) {
    return {name, Outcome::Failing, cause, fix};
}
DoctorCheck notSetUp(const QString& name, const QString& detail) {
    return {name, Outcome::NotSetUp, detail, {}};
}

// Shared by the settings check's two failures; the unreadable-settings fix appends it after the
// removal step.
const QString kSettingsFix = QStringLiteral(
    "set them in the setup dialog, or with quelm-payroll settings set --user USER "
    "--password-stdin --add-db COMPANY --use-db COMPANY");

// Outcomes are tested in order. A missing hive is not set up, an unreadable one fails, a hive open
// to group or others fails because it stores the password, and a link-settings key that does not
// parse fails.
DoctorCheck checkRegistry(const Registry& registry) {
    const QString name = QStringLiteral("registry");
    const QString hive = registry.hiveFile(Hive::CurrentUser);
    const QFileInfo info(hive);
    if (!info.exists()) {
        return notSetUp(name, QStringLiteral("no registry file %1 yet").arg(hive));
    }
    if (!info.isFile() || !info.isReadable()) {
        return failing(name, QStringLiteral("%1 cannot be read: %2").arg(hive, accessProblem(hive)),
                       QStringLiteral("give it back to this user with mode 0600"));
    }
    // If stat itself fails, the permission test is skipped and the check goes on. Example: mode
    // 0644 masked by S_IRWXG|S_IRWXO gives 0044, which is not zero, so the check fails; mode 0600
    // gives 0.
    struct stat status {};
    if (::stat(QFile::encodeName(hive).constData(), &status) == 0 &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return failing(name,
                       QStringLiteral("%1 has mode %2: others may read the stored password")
                           .arg(hive)
                           .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')),
                       QStringLiteral("chmod 600 %1").arg(hive));
    }
    try {
        // The value is discarded; only a throw matters here. Whether the key exists is left to
        // checkSettings.
        static_cast<void>(registry.readKey(Hive::CurrentUser, QLatin1String(kLinkSettingsKey)));
    } catch (const Error& error) {
        return failing(name, error.text(),
                       QStringLiteral("mend the line it names (docs/registry.md)"));
    }
    return ok(name, QStringLiteral("%1 readable by its owner only").arg(hive));
}

// The settings when they are there and complete; their check either way.
std::optional<LinkSettings> checkSettings(const Registry& registry, QList<DoctorCheck>& checks) {
    const QString name = QStringLiteral("settings");
    try {
        // A missing key means not set up rather than failing; checkInstallation later turns this
        // outcome into the "set-up" failure.
        if (!registry.readKey(Hive::CurrentUser, QLatin1String(kLinkSettingsKey))) {
            checks.append(notSetUp(name, QStringLiteral("no link settings yet")));
            return std::nullopt;
        }
        const LinkSettings settings = readRunSettings(registry);
        QStringList missing;
        if (settings.user.isEmpty()) {
            missing.append(QStringLiteral("no user"));
        }
        if (settings.dbFile.isEmpty()) {
            missing.append(QStringLiteral("no company (DBFile)"));
        }
        // The set drops duplicates and keeps its values sorted. Its size detects any two equal
        // positions, and its first element is the smallest, so one test catches any negative.
        // Example: 2,2,5 gives {2,5}, size 2, so the check fails; 0,1,-1 has begin -1, so it
        // fails.
        const std::set<int> positions{settings.empNoPos, settings.ratePos, settings.hoursPos};
        if (positions.size() != 3 || *positions.begin() < 0) {
            missing.append(QStringLiteral("the positions EmpNoPos %1, RatePos %2, HoursPos %3 "
                                          "are not three different fields")
                               .arg(settings.empNoPos)
                               .arg(settings.ratePos)
                               .arg(settings.hoursPos));
        }
        // Every problem found goes into one cause, e.g. "no user, no company (DBFile)".
        if (!missing.isEmpty()) {
            checks.append(failing(name, missing.join(QStringLiteral(", ")), kSettingsFix));
            return std::nullopt;
        }
        checks.append(
            ok(name, QStringLiteral("user %1, company %2, EmpNoPos %3, RatePos %4, HoursPos %5")
                         .arg(settings.user, settings.dbFile)
                         .arg(settings.empNoPos)
                         .arg(settings.ratePos)
                         .arg(settings.hoursPos)));
        // This is the only path that returns settings, so checkCompany attempts a login only with
        // complete settings.
        return settings;
    } catch (const Error& error) {
        // settings set refuses to change settings it cannot read: they are removed first.
        checks.append(failing(
            name, error.text(),
            QStringLiteral("remove the section [HKEY_CURRENT_USER\\%1] from %2 (docs/registry.md), "
                           "then %3")
                .arg(QLatin1String(kLinkSettingsKey), registry.hiveFile(Hive::CurrentUser),
                     kSettingsFix)));
        return std::nullopt;
    }
}

// Appends at most two checks, "company" and "lock file". Each failure returns at once, so a
// company that cannot be reached or found gets no lock-file line, and a lock that cannot be opened
// stops the login attempt.
void checkCompany(const std::optional<LinkSettings>& settings, QList<DoctorCheck>& checks) {
    const QString name = QStringLiteral("company");
    const QString lockName = QStringLiteral("lock file");
    if (!settings) {
        checks.append(notSetUp(name, QStringLiteral("no company in the link settings")));
        checks.append(notSetUp(lockName, QStringLiteral("no company in the link settings")));
        return;
    }
    const QString& company = settings->dbFile;
    const QString accessFix = QStringLiteral(
        "give the company the clerks' group and mode 0660, its folder mode 2770, and put this "
        "user in the group (docs/install.md)");
    // This test runs ahead of the isFile test, so a company the user cannot reach is reported with
    // its access problem rather than as "not found".
    if (isHiddenByPermissions(company)) {
        checks.append(failing(name,
                              QStringLiteral("%1 cannot be reached by this user: %2")
                                  .arg(company, accessProblem(company)),
                              accessFix));
        return;
    }
    if (!QFileInfo(company).isFile()) {
        // The settings' default names a company of another system: nothing was chosen yet.
        if (company == QLatin1String(kRunDefaultDatabase)) {
            checks.append(failing(
                name,
                QStringLiteral("no company chosen: %1 is the default of an empty set-up")
                    .arg(company),
                QStringLiteral("quelm-payroll settings set --use-db PATH, or choose it in the "
                               "setup dialog")));
            return;
        }
        checks.append(failing(name, QStringLiteral("Database not found: %1").arg(company),
                              QStringLiteral("choose the company in the setup dialog")));
        return;
    }
    try {
        // The lock object goes out of scope at the end of this try block, before the session below
        // is opened.
        payroll::LockFile lock(company);
        checks.append(ok(lockName, payroll::LockFile::pathFor(company) +
                                       QStringLiteral(" opens for this user")));
    } catch (const payroll::StoreFailure& failure) {
        checks.append(failing(lockName, failure.text(),
                              QStringLiteral("let this user write the company's folder (its "
                                             "group and mode 2770, docs/install.md)")));
        return;
    }
    try {
        payroll::StoreSession session(company);
        // A refused login is a failing company check, not an exception; the fix asks for the
        // credentials again.
        if (!session.acceptsLogin(settings->user, settings->password)) {
            checks.append(
                failing(name,
                        QStringLiteral("%1 refused user %2 with the stored password")
                            .arg(company, settings->user),
                        QStringLiteral("enter the payroll user and password again: quelm-payroll "
                                       "settings set --user USER --password-stdin")));
            return;
        }
        checks.append(ok(
            name,
            QStringLiteral("%1 opened; user %2 logged in and out").arg(company, settings->user)));
    } catch (const payroll::StoreFailure& failure) {
        // Only the access-denied status gets the permissions fix; any other store status points to
        // company show.
        const bool denied = failure.status() == payroll::kAccessDenied;
        checks.append(failing(
            name, failure.text(),
            denied ? accessFix : QStringLiteral("check the file with quelm-payroll company show")));
    } catch (const Error& error) {
        checks.append(failing(name, error.text(),
                              QStringLiteral("check the file with quelm-payroll company show")));
    }
}

// A missing file is only not set up, because defaults apply. The read result is thrown away: the
// call only lets a bad file throw. The readability test comes after it.
DoctorCheck checkIniFile(const QString& fileName) {
    const QString name = QStringLiteral("ini file %1").arg(fileName);
    const QString path = profile::profileFilePath(fileName);
    const QFileInfo info(path);
    if (!info.exists()) {
        return notSetUp(name, QStringLiteral("no %1 yet: defaults apply").arg(path));
    }
    try {
        // The first read reads the whole file.
        static_cast<void>(profile::ProfileFile(fileName).readString(QString(), QString(), {}));
    } catch (const Error& error) {
        return failing(name, error.text(), QStringLiteral("put a regular ini file there"));
    }
    if (!info.isReadable()) {
        return failing(name, accessProblem(path), QStringLiteral("let this user read it"));
    }
    return ok(name, path + QStringLiteral(" readable"));
}

// What is wrong with one table of the export, or nothing.
std::optional<QString> tableProblem(const QString& folder, const QString& tableName,
                                    const db::TableDefinition& wanted) {
    // Resolves the table's file through a fresh session and compares names only: fields
    // case-insensitively, indexes through findIndex, with types not compared. Example: a missing
    // field Rate and index ByEmp gives "PATH lacks field Rate, index ByEmp". Engine errors reach
    // the caller.
    db::Session session;
    const db::TableLocation location = session.locateTable(folder, tableName);
    if (!QFileInfo(location.filePath).isFile()) {
        return QStringLiteral("%1 is missing").arg(location.filePath);
    }
    // The file is opened read-only, so the check does not write to the data.
    const db::EngineConnection connection(location.filePath, db::EngineConnection::Mode::ReadOnly);
    const db::TableSchema schema = db::readTableSchema(connection, location.sqlName);
    QStringList missing;
    for (const db::FieldDefinition& field : wanted.fields) {
        const bool found =
            std::any_of(schema.columns.begin(), schema.columns.end(), [&](const auto& column) {
                return column.name.compare(field.name, Qt::CaseInsensitive) == 0;
            });
        if (!found) {
            missing.append(QStringLiteral("field ") + field.name);
        }
    }
    for (const db::IndexDefinition& index : wanted.indexes) {
        if (schema.findIndex(index.name) == nullptr) {
            missing.append(QStringLiteral("index ") + index.name);
        }
    }
    if (missing.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("%1 lacks %2").arg(location.filePath, missing.join(QStringLiteral(", ")));
}

// An alias match is tested first. The key is upper-cased as checkInstallation stored it, so "main"
// matches alias MAIN, and the server's result is reused without reopening anything. Only then is
// DBPath treated as a folder holding the five export tables.
DoctorCheck checkDataFolder(const QString& folder, const std::optional<QStringList>& aliases,
                            const QHash<QString, DoctorCheck>& servers) {
    const QString name = QStringLiteral("data folder");
    if (folder.isEmpty()) {
        return notSetUp(name,
                        QStringLiteral("no DBPath in the DatabaseEngine section of Quelm.Ini"));
    }
    // An alias names a server database, as the export takes it.
    if (const auto server = servers.constFind(folder.toUpper()); server != servers.cend()) {
        if (server->outcome == Outcome::Ok) {
            return ok(name, QStringLiteral("DBPath %1 is an alias of %2, whose server holds the "
                                           "export's tables")
                                .arg(folder, QLatin1String(db::kAliasFileName)));
        }
        // The alias's failure is reported here with the server check's own fix.
        return failing(
            name,
            QStringLiteral("DBPath %1 is an alias whose server fails (see server %1)").arg(folder),
            server->fix);
    }
    const QFileInfo info(folder);
    // A nullopt aliases value means the alias file failed, so a DBPath that is not a folder might
    // still be an alias and is left as not set up rather than failing.
    if (!aliases && !info.isDir()) {
        return notSetUp(name, QStringLiteral("DBPath %1 may be an alias: %2 cannot be read")
                                  .arg(folder, QLatin1String(db::kAliasFileName)));
    }
    if (!info.isDir()) {
        return failing(
            name,
            QStringLiteral("%1 (DBPath of Quelm.Ini) is neither a folder nor an alias of %2")
                .arg(folder, QLatin1String(db::kAliasFileName)),
            QStringLiteral("mount the shared folder, or correct DBPath: quelm-payroll settings "
                           "set --data DIR|ALIAS"));
    }
    if (!info.isReadable() || !info.isExecutable()) {
        return failing(name, accessProblem(folder),
                       QStringLiteral("put this user in the folder's group"));
    }
    // Each definition is built when its table is checked, via the stored function.
    const std::pair<const char*, std::function<db::TableDefinition()>> tables[] = {
        {"emdetail", exporting::employeeDetailTable}, {"dlyrates", exporting::dailyRatesTable},
        {"groupdt", exporting::groupDetailTable},     {"groupnm", exporting::groupNameTable},
        {"sysyear", exporting::payrollYearTable},
    };
    QStringList problems;
    for (const auto& [table, definition] : tables) {
        try {
            if (const std::optional<QString> problem =
                    tableProblem(folder, QLatin1String(table), definition())) {
                problems.append(*problem);
            }
        } catch (const db::EngineError& error) {
            problems.append(error.text());
        }
    }
    // All the tables' problems are joined into one cause with "; ".
    if (!problems.isEmpty()) {
        return failing(name, problems.join(QStringLiteral("; ")),
                       QStringLiteral("point DBPath at Quelm's own data folder; quelm-payroll "
                                      "data check DIR lists every table"));
    }
    return ok(name, folder + QStringLiteral(" holds the export's tables with their fields and "
                                            "indexes"));
}

// Reads Dir from the payroll section. An empty value is only not set up, because the export then
// writes into the data folder.
DoctorCheck checkExportFolder() {
    const QString name = QStringLiteral("export folder");
    const profile::ProfileFile ini{QLatin1String(exporting::kPayrollIniFile)};
    const QString folder =
        ini.readString(QLatin1String(exporting::kPayrollSection), QStringLiteral("Dir"), {});
    if (folder.isEmpty()) {
        return notSetUp(name, QStringLiteral("no export folder chosen yet (Dir of Quelm.Ini): "
                                             "the export writes into the data folder"));
    }
    const QFileInfo info(folder);
    if (!info.isDir()) {
        return failing(name, QStringLiteral("%1 (Dir of Quelm.Ini) does not exist").arg(folder),
                       QStringLiteral("choose an existing folder in the export dialog"));
    }
    if (!info.isWritable()) {
        return failing(name, accessProblem(folder), QStringLiteral("let this user write it"));
    }
    return ok(name, folder + QStringLiteral(" writable"));
}

// This check never fails: it only reports which way the RemoteSage switch is set, read from the
// data folder's payroll settings.
DoctorCheck checkRemote(const QString& dataFolder) {
    const QString name = QStringLiteral("RemoteSage");
    if (exporting::readPayrollSettings(dataFolder).remote) {
        return ok(name, QStringLiteral("on: the export writes its file only; pass it on the "
                                       "payroll PC (Ferrobin or quelm-payroll pass)"));
    }
    return ok(name, QStringLiteral("off: the export passes its file to the link at once"));
}

DoctorCheck checkLinkLibrary() {
    const QString name = QStringLiteral("link library");
    const DeliverableLibrary library(QStringLiteral("Vantrel"));
    // A zero handle means the library did not load; lastError gives the loader's reason.
    if (library.handle() == 0) {
        return failing(name, library.lastError(),
                       QStringLiteral("reinstall the package; start the programs from /usr/bin"));
    }
    return ok(name, library.fileName() + QStringLiteral(" loads"));
}

}  // namespace

QList<DoctorCheck> checkInstallation(const Registry& registry) {
    // The registry check comes first, so its line heads the report.
    QList<DoctorCheck> checks{checkRegistry(registry)};
    const std::optional<LinkSettings> settings = checkSettings(registry, checks);
    checkCompany(settings, checks);
    // This check is kept aside because its outcome decides below whether the folders it names can
    // be checked.
    const DoctorCheck quelmIni = checkIniFile(QStringLiteral("Quelm.Ini"));
    checks.append(quelmIni);
    checks.append(checkIniFile(QStringLiteral("Vantrel.ini")));
    // checkAliasFile appends its own check and returns the names. An empty list means there is no
    // alias file; nullopt means it could not be read.
    const std::optional<QStringList> aliases = checkAliasFile(checks);
    QHash<QString, DoctorCheck> servers;
    // The driver and server checks run only when there are aliases. Otherwise servers stays empty,
    // and checkDataFolder treats DBPath purely as a folder.
    if (aliases && !aliases->isEmpty()) {
        checks.append(checkServerDriver());
        for (const QString& alias : *aliases) {
            const DoctorCheck server = checkAliasServer(alias);
            servers.insert(alias.toUpper(), server);
            checks.append(server);
        }
    }
    if (quelmIni.outcome == Outcome::Failing) {
        // Its own check failed: what it names cannot be known.
        for (const QString& name : {QStringLiteral("data folder"), QStringLiteral("export folder"),
                                    QStringLiteral("RemoteSage")}) {
            checks.append(notSetUp(name, QStringLiteral("Quelm.Ini cannot be read")));
        }
    } else {
        // The data folder is read again through the upgrade code's Quelm.Ini reader, and only once
        // that file's check has not failed.
        const QString dataFolder = upgrade::readQuelmIniFolders().dataFolder;
        checks.append(checkDataFolder(dataFolder, aliases, servers));
        checks.append(checkExportFolder());
        checks.append(checkRemote(dataFolder));
    }
    checks.append(checkLinkLibrary());
    checks.append(checkDisplayPlugin());
    // Link settings are what every run needs, on a payroll PC without Quelm's data too.
    if (std::any_of(checks.begin(), checks.end(), [](const DoctorCheck& check) {
            return check.name == QLatin1String("settings") && check.outcome == Outcome::NotSetUp;
        })) {
        checks.append(failing(QStringLiteral("set-up"),
                              QStringLiteral("not set up: this user has no link settings yet"),
                              QStringLiteral("follow docs/install.md, First set-up: quelm-payroll "
                                             "settings set --user USER --password-stdin --use-db "
                                             "COMPANY [--data DIR|ALIAS]")));
    }
    return checks;
}

}  // namespace quelm::cli
