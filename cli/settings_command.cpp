/*
 * Runs the two actions of the settings command over the link settings in the registry's
 * current-user hive and DBPath of Quelm.Ini. runSettingsCommand hands "show" or "set" to
 * runAction. runSet checks every option first, including the password read, and writes DBPath. It
 * then loads the stored setup settings, overlays only the options given, replays the database list
 * edits in order and saves once. runShow reads the settings both as a run reads them and as the
 * setup reads them, and prints them either as aligned lines or as JSON.
 */
#include "cli/settings_command.h"

#include "cli/command_line.h"
#include "common/error.h"
#include "common/printable_text.h"
#include "common/shared_file_mode.h"
#include "link/database_list.h"
#include "link/link_settings.h"
#include "platform/db/database_aliases.h"
#include "platform/profile/profile_file.h"
#include "platform/registry/registry.h"
#include "platform/ui/console_message_seam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <optional>
#include <utility>
#include <vector>

#include <termios.h>
#include <unistd.h>

namespace quelm::cli {

namespace {

// The setup dialog's user and password boxes take at most this many characters.
constexpr qsizetype kMaxEditLength = 32;
// The bound on the one password line read from standard input; readPasswordLine asks for one byte
// more, so that a longer line can be told apart.
constexpr qint64 kMostPasswordLineBytes = 4096;

// In the order of their options' names in parseSetOptions.
enum class DatabaseAction { Add, Use, Remove };

// The parsed options of "set". Each optional stays empty when its option was not given, so that
// the stored value is kept.
struct SetOptions {
    std::optional<QString> user;
    bool passwordFromStdin = false;
    std::vector<std::pair<DatabaseAction, QString>> databaseActions;  // in the order given
    std::optional<bool> debug;
    std::optional<bool> companyPay;
    std::optional<bool> defaultRates;
    // Quelm's data folder or an alias, for DBPath of Quelm.Ini.
    std::optional<QString> data;

    // Whether the registry's link settings must be loaded and saved; --data alone only writes
    // Quelm.Ini.
    bool changesLinkSettings() const {
        return user || passwordFromStdin || !databaseActions.empty() || debug || companyPay ||
               defaultRates;
    }
};

QString onOff(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString dashed(const QString& name) {
    return QStringLiteral("--") + name;
}

// A database path as stored: absolute, so that a run from any folder finds the same file.
QString absolutePath(const QString& path) {
    // Relative paths are resolved against the current folder and cleaned: run in /home/a,
    // "co/../pay.db" becomes "/home/a/pay.db".
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// nullopt when help was asked for.
std::optional<SetOptions> parseSetOptions(const QStringList& arguments) {
    CommandLine line(kSettingsUsage);
    line.addOption(QStringLiteral("user"), QStringLiteral("the payroll user"), QStringLiteral("U"));
    line.addOption(
        QStringLiteral("password-stdin"),
        QStringLiteral("read the password from standard input; an empty line clears it"));
    line.addOption(QStringLiteral("add-db"), QStringLiteral("list a payroll company"),
                   QStringLiteral("PATH"));
    line.addOption(QStringLiteral("remove-db"),
                   QStringLiteral("take a payroll company off the list"), QStringLiteral("PATH"));
    line.addOption(QStringLiteral("use-db"),
                   QStringLiteral("make a payroll company the active one, listing it if needed"),
                   QStringLiteral("PATH"));
    line.addOption(QStringLiteral("debug"), QStringLiteral("show each step of a run"),
                   QStringLiteral("on|off"));
    line.addOption(QStringLiteral("company-pay"),
                   QStringLiteral("post by the company's payment numbers"),
                   QStringLiteral("on|off"));
    line.addOption(QStringLiteral("default-rates"), QStringLiteral("post at the default rates"),
                   QStringLiteral("on|off"));
    line.addOption(QStringLiteral("data"),
                   QStringLiteral("Quelm's data folder, or an alias of QUELMDB.INI, as DBPath of "
                                  "Quelm.Ini (what the export's menu entry opens)"),
                   QStringLiteral("DIR|ALIAS"));
    if (!line.parse(arguments)) {
        return std::nullopt;
    }
    line.refuseExtraWords();
    SetOptions options;
    if (line.isSet(QStringLiteral("user"))) {
        options.user = line.value(QStringLiteral("user"));
        // The same limit as the setup dialog's box, counted in QString units: a 32-character user
        // passes and a 33-character one is refused.
        if (options.user->size() > kMaxEditLength) {
            line.refuse(QStringLiteral("--user takes at most 32 characters"));
        }
    }
    options.passwordFromStdin = line.isSet(QStringLiteral("password-stdin"));
    // The list edits in the order given: each use of an option takes its next value.
    const QStringList actionNames = {QStringLiteral("add-db"), QStringLiteral("use-db"),
                                     QStringLiteral("remove-db")};
    // Counts how many values of each option have been taken so far. For "--add-db a --use-db b
    // --add-db c", optionNames yields add-db, use-db, add-db, and the counts pick a, then b, then
    // c.
    QHash<QString, qsizetype> used;
    for (const QString& name : line.optionNames()) {
        // The index in actionNames is cast to DatabaseAction, so both orders must match: add-db 0
        // is Add, use-db 1 is Use, remove-db 2 is Remove.
        const qsizetype action = actionNames.indexOf(name);
        if (action < 0) {
            continue;
        }
        const QString path = line.values(name).at(used[name]++);
        // A path made only of spaces is refused as well as an empty one.
        if (path.trimmed().isEmpty()) {
            line.refuse(QStringLiteral("%1 needs a database path").arg(dashed(name)));
        }
        options.databaseActions.emplace_back(static_cast<DatabaseAction>(action), path);
    }
    if (line.isSet(QStringLiteral("data"))) {
        options.data = line.value(QStringLiteral("data"));
        if (options.data->trimmed().isEmpty()) {
            line.refuse(QStringLiteral("--data needs a folder or an alias"));
        }
    }
    // Each on|off option is written through a pointer into options, so an option that is absent
    // leaves its optional empty.
    for (auto [name, setting] :
         {std::pair{QStringLiteral("debug"), &options.debug},
          std::pair{QStringLiteral("company-pay"), &options.companyPay},
          std::pair{QStringLiteral("default-rates"), &options.defaultRates}}) {
        if (line.isSet(name)) {
            *setting = line.onOff(name);
        }
    }
    return options;
}

// One line from standard input without its line end; not echoed when typed at a terminal.
QString readPasswordLine() {
    // saved is filled and later restored only when standard input is a terminal whose settings
    // could be read.
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0;
    QTextStream err(stderr);
    if (terminal) {
        err << "Password: " << Qt::flush;
        // Only ECHO is cleared, so line editing still works; TCSAFLUSH also drops input typed
        // before the prompt.
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QFile input;
    QByteArray line;
    if (input.open(stdin, QIODevice::ReadOnly)) {
        // Far more than a password of 32 characters takes, however it is encoded; a longer line
        // is refused without reading the rest of it.
        line = input.readLine(kMostPasswordLineBytes + 1);
    }
    // Echo is restored before any refusal below. The newline stands in for the one the user typed
    // unseen.
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << Qt::endl;
    }
    // An empty line clears the password; no line at all is a mistake (a closed or empty pipe).
    if (line.isEmpty()) {
        refuseUsage(kSettingsUsage,
                    QStringLiteral("--password-stdin found no line on standard input"));
    }
    // A line ending in \n loses that byte, and one ending in \r\n loses both. A last line without
    // a line end is kept when it is shorter than the bound and refused when it reaches it.
    if (line.endsWith('\n')) {
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    } else if (line.size() >= kMostPasswordLineBytes) {
        refuseUsage(kSettingsUsage, QStringLiteral("the password takes at most 32 characters"));
    }
    // Decoded by the locale, so the 32-character check in runSet applies to the text and not to
    // its bytes.
    return QString::fromLocal8Bit(line);
}

// A database this user cannot open is stored all the same, as the setup dialog stores it; a
// folder or file that shuts this user out is said as such, not as a missing database.
void warnOfDatabase(const QString& path) {
    const QFileInfo file(path);
    QString problem;
    // Permissions are tested before exists(), which cannot tell a path hidden by a folder's
    // permissions from one that is missing.
    if (isHiddenByPermissions(path)) {
        problem = QStringLiteral("cannot be reached by this user: ") + accessProblem(path);
    } else if (!file.exists()) {
        problem = QStringLiteral("does not exist");
    } else if (file.isFile() && (!file.isReadable() || !file.isWritable())) {
        problem = QStringLiteral("cannot be opened by this user: ") + accessProblem(path);
    }
    if (!problem.isEmpty()) {
        QTextStream(stderr) << "warning: the database " << printableText(path) << ' '
                            << printableText(problem) << Qt::endl;
    }
}

// The list edits of the setup dialog: Add, a check, Delete. Added paths are stored absolute.
void applyDatabaseAction(DatabaseList& list, DatabaseAction action, const QString& given) {
    // Every edit works on the absolute form, so "pay.db" given from /srv matches a stored
    // "/srv/pay.db".
    const QString path = absolutePath(given);
    if (action != DatabaseAction::Remove) {
        warnOfDatabase(path);
    }
    // findDatabase gives a negative index when the path is not listed.
    qsizetype index = findDatabase(list, path);
    switch (action) {
        case DatabaseAction::Add:
            addDatabase(list, path);
            break;
        case DatabaseAction::Use:
            if (index < 0) {
                addDatabase(list, path);
                // The new entry is taken to be the last one, so this relies on addDatabase
                // appending.
                index = list.size() - 1;
            }
            setDatabaseChecked(list, index, true);
            break;
        case DatabaseAction::Remove:
            // A path stored as given before paths were made absolute is still found.
            index = index < 0 ? findDatabase(list, given) : index;
            if (index < 0) {
                // A path found in neither its absolute form nor its given form is a usage error,
                // not something passed over silently.
                refuseUsage(kSettingsUsage,
                            QStringLiteral("no database '%1' in the list").arg(given));
            }
            deleteDatabase(list, index);
            break;
    }
}

// DBPath of Quelm.Ini: an alias as it is, a folder absolute; a folder this user cannot use is
// stored all the same, as a path typed into Quelm's own settings is.
void setDataFolder(const QString& given) {
    // The alias test comes first, so an alias is stored as typed and never resolved against the
    // current folder.
    const bool alias = db::isDatabaseAlias(given);
    const QString value = alias ? given : absolutePath(given);
    if (!alias) {
        const QFileInfo folder(value);
        QString problem;
        if (isHiddenByPermissions(value)) {
            problem = QStringLiteral("cannot be reached by this user: ") + accessProblem(value);
        } else if (!folder.isDir()) {
            problem = QStringLiteral("is not a folder, nor an alias of %1")
                          .arg(QLatin1String(db::kAliasFileName));
        } else if (!folder.isReadable() || !folder.isExecutable()) {
            problem = QStringLiteral("cannot be read by this user: ") + accessProblem(value);
        }
        if (!problem.isEmpty()) {
            QTextStream(stderr) << "warning: the data folder " << printableText(value) << ' '
                                << printableText(problem) << Qt::endl;
        }
    }
    const QString iniName = QStringLiteral("Quelm.Ini");
    // Written to the DBPath key of the DatabaseEngine section, independently of the registry
    // settings.
    profile::ProfileFile(iniName).writeString(QStringLiteral("DatabaseEngine"),
                                              QStringLiteral("DBPath"), value);
    QTextStream(stdout) << "settings: DBPath " << printableText(value)
                        << (alias ? " (an alias)" : "") << " saved in "
                        << printableText(profile::profileFilePath(iniName)) << Qt::endl;
}

// Every check, including the password read, comes before any write. DBPath is written before the
// registry is read, so a later registry failure does not undo it.
int runSet(const QStringList& arguments) {
    const std::optional<SetOptions> parsed = parseSetOptions(arguments);
    if (!parsed) {
        return kDone;
    }
    const SetOptions& options = *parsed;
    std::optional<QString> password;
    if (options.passwordFromStdin) {
        password = readPasswordLine();
        // Counted after decoding: 32 characters pass and 33 are refused, whatever their byte
        // length.
        if (password->size() > kMaxEditLength) {
            refuseUsage(kSettingsUsage, QStringLiteral("the password takes at most 32 characters"));
        }
    }

    if (options.data) {
        setDataFolder(*options.data);
        // With only --data given, the registry is neither read nor written.
        if (!options.changesLinkSettings()) {
            return kDone;
        }
    }
    Registry registry = Registry::fromEnvironment();
    ConsoleMessageSeam seam;
    SetupSettings settings;
    try {
        // The stored settings are the base that each option overlays; if they cannot be read,
        // nothing is saved.
        settings = toSetupSettings(loadSetupSettings(registry));
    } catch (const Error& error) {
        seam.error(QLatin1String(kSetupReadFailurePrefix) + error.text() +
                   QStringLiteral("\rNothing was changed."));
        return kStopped;
    }
    // value_or keeps every stored value whose option was absent. An empty password line still sets
    // an empty password, because password then holds a value.
    settings.user = options.user.value_or(settings.user);
    settings.password = password.value_or(settings.password);
    // Edits apply in command-line order, each to the list that the one before it left.
    for (const auto& [action, path] : options.databaseActions) {
        applyDatabaseAction(settings.databases, action, path);
    }
    settings.debug = options.debug.value_or(settings.debug);
    settings.companyPay = options.companyPay.value_or(settings.companyPay);
    settings.defaultRates = options.defaultRates.value_or(settings.defaultRates);
    try {
        // One save covers every edit made above.
        saveSetupSettings(registry, settings);
    } catch (const Error& error) {
        seam.error(error.text());
        return kStopped;
    }
    QTextStream(stdout) << "settings: the link settings saved in "
                        << printableText(registry.hiveFile(Hive::CurrentUser)) << Qt::endl;
    return kDone;
}

// Every field comes from the run view except path_count and the database list, which come from the
// setup view. "active" is a plain string comparison with run.dbFile.
QJsonObject settingsJson(const LinkSettings& run, const LinkSettings& setup, bool keyExists,
                         const QString& file) {
    QJsonArray databases;
    for (const QString& path : setup.databases) {
        databases.append(QJsonObject{{QStringLiteral("path"), path},
                                     {QStringLiteral("active"), path == run.dbFile}});
    }
    return QJsonObject{
        {QStringLiteral("file"), file},
        {QStringLiteral("key_exists"), keyExists},
        {QStringLiteral("db_file"), run.dbFile},
        {QStringLiteral("user"), run.user},
        {QStringLiteral("password_set"), !run.password.isEmpty()},
        {QStringLiteral("emp_no_pos"), run.empNoPos},
        {QStringLiteral("hours_pos"), run.hoursPos},
        {QStringLiteral("rate_pos"), run.ratePos},
        {QStringLiteral("debug"), run.debug},
        {QStringLiteral("company_pay"), run.companyPay},
        {QStringLiteral("default_rates"), run.defaultRates},
        {QStringLiteral("path_count"), setup.pathCount},
        {QStringLiteral("databases"), databases},
    };
}

void printSettings(QTextStream& out, const LinkSettings& run, const LinkSettings& setup,
                   bool keyExists, const QString& file) {
    // User names and paths come from a file anyone may have edited: a control character in them
    // must not steer the terminal.
    out << "HKEY_CURRENT_USER\\" << kLinkSettingsKey << " in " << printableText(file) << '\n';
    // A missing key is reported, but the values are still printed as a run would use them.
    if (!keyExists) {
        out << "(missing: a run creates it with the defaults below and stops)\n";
    }
    const auto line = [&](const char* name, const QString& value) {
        // Each name is left-aligned in 13 columns: "DBFile" is padded to 13 characters before its
        // value.
        out << QStringLiteral("  %1 %2\n").arg(QLatin1String(name), -13).arg(printableText(value));
    };
    line("DBFile", run.dbFile);
    line("User", run.user);
    // The password itself is never printed, only whether it is set.
    line("Password",
         run.password.isEmpty() ? QStringLiteral("(not set)") : QStringLiteral("(set)"));
    line("EmpNoPos", QString::number(run.empNoPos));
    line("HoursPos", QString::number(run.hoursPos));
    line("RatePos", QString::number(run.ratePos));
    line("Debug", onOff(run.debug));
    line("CompanyPay", onOff(run.companyPay));
    line("DefaultRates", onOff(run.defaultRates));
    line("PathCount", QString::number(setup.pathCount));
    out << "Databases (* the active one):\n";
    if (setup.databases.isEmpty()) {
        out << "  (none)\n";
    }
    for (const QString& path : setup.databases) {
        // The active database is found by comparing each listed path with the run's DBFile as
        // strings.
        out << (path == run.dbFile ? "  * " : "    ") << printableText(path) << '\n';
    }
}

int runShow(const QStringList& arguments) {
    CommandLine line(kSettingsUsage);
    line.addOption(QStringLiteral("json"), QStringLiteral("print the settings as JSON"));
    if (!line.parse(arguments)) {
        return kDone;
    }
    line.refuseExtraWords();
    const bool json = line.isSet(QStringLiteral("json"));
    const Registry registry = Registry::fromEnvironment();
    LinkSettings run;
    LinkSettings setup;
    // Both views are read before anything is printed, so a read failure prints only the error.
    try {
        run = readRunSettings(registry);
        setup = readSetupSettings(registry);
    } catch (const Error& error) {
        ConsoleMessageSeam().error(QLatin1String(kRunReadFailurePrefix) + error.text());
        return kStopped;
    }
    const bool keyExists =
        registry.keyExists(Hive::CurrentUser, QString::fromLatin1(kLinkSettingsKey));
    const QString file = registry.hiveFile(Hive::CurrentUser);
    QTextStream out(stdout);
    if (json) {
        out << QJsonDocument(settingsJson(run, setup, keyExists, file)).toJson();
    } else {
        printSettings(out, run, setup, keyExists, file);
    }
    return kDone;
}

}  // namespace

// runAction hands the arguments to runShow or runSet according to the action word.
int runSettingsCommand(const QStringList& arguments) {
    return runAction(arguments, kSettingsUsage, {{"show", runShow}, {"set", runSet}});
}

}  // namespace quelm::cli
