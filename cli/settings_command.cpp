#include "cli/settings_command.h"

#include "cli/commands.h"
#include "common/error.h"
#include "link/database_list.h"
#include "link/link_settings.h"
#include "platform/registry/registry.h"
#include "platform/ui/console_message_seam.h"

#include <QFile>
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

// A mistake in the command line: reported with the usage, exit 2, nothing written.
struct UsageError {
    QString text;
};

enum class DatabaseAction { Add, Remove, Use };

struct SetOptions {
    std::optional<QString> user;
    bool passwordFromStdin = false;
    std::vector<std::pair<DatabaseAction, QString>> databaseActions;  // in the order given
    std::optional<bool> debug;
    std::optional<bool> companyPay;
    std::optional<bool> defaultRates;
};

QString onOff(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

bool parseSwitch(const QString& option, const QString& value) {
    if (value == QLatin1String("on")) {
        return true;
    }
    if (value == QLatin1String("off")) {
        return false;
    }
    throw UsageError{QStringLiteral("%1 takes on or off, not '%2'").arg(option, value)};
}

// Takes "--name value" and "--name=value".
class OptionReader {
public:
    explicit OptionReader(const QStringList& arguments) : arguments_(arguments) {}

    bool atEnd() const { return index_ == arguments_.size(); }

    QString nextOption() {
        QString word = arguments_.at(index_++);
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (word.startsWith(QLatin1String("--")) && equals > 0) {
            inlineValue_ = word.mid(equals + 1);
            word.truncate(equals);
        }
        return word;
    }

    QString value(const QString& option) {
        if (inlineValue_) {
            return *std::exchange(inlineValue_, std::nullopt);
        }
        if (atEnd()) {
            throw UsageError{QStringLiteral("%1 needs a value").arg(option)};
        }
        return arguments_.at(index_++);
    }

    void noValue(const QString& option) {
        if (inlineValue_) {
            throw UsageError{QStringLiteral("%1 takes no value").arg(option)};
        }
    }

private:
    const QStringList& arguments_;
    qsizetype index_ = 0;
    std::optional<QString> inlineValue_;
};

SetOptions parseSetOptions(const QStringList& arguments) {
    SetOptions options;
    OptionReader reader(arguments);
    while (!reader.atEnd()) {
        const QString option = reader.nextOption();
        if (option == QLatin1String("--user")) {
            options.user = reader.value(option);
            if (options.user->size() > kMaxEditLength) {
                throw UsageError{QStringLiteral("--user takes at most 32 characters")};
            }
        } else if (option == QLatin1String("--password-stdin")) {
            reader.noValue(option);
            options.passwordFromStdin = true;
        } else if (option == QLatin1String("--add-db") || option == QLatin1String("--remove-db") ||
                   option == QLatin1String("--use-db")) {
            const QString path = reader.value(option);
            if (path.trimmed().isEmpty()) {
                throw UsageError{QStringLiteral("%1 needs a database path").arg(option)};
            }
            const DatabaseAction action = option == QLatin1String("--add-db") ? DatabaseAction::Add
                                          : option == QLatin1String("--use-db")
                                              ? DatabaseAction::Use
                                              : DatabaseAction::Remove;
            options.databaseActions.emplace_back(action, path);
        } else if (option == QLatin1String("--debug")) {
            options.debug = parseSwitch(option, reader.value(option));
        } else if (option == QLatin1String("--company-pay")) {
            options.companyPay = parseSwitch(option, reader.value(option));
        } else if (option == QLatin1String("--default-rates")) {
            options.defaultRates = parseSwitch(option, reader.value(option));
        } else {
            throw UsageError{QStringLiteral("unknown option '%1'").arg(option)};
        }
    }
    return options;
}

// One line from standard input without its line end; not echoed when typed at a terminal.
QString readPasswordLine() {
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0;
    QTextStream err(stderr);
    if (terminal) {
        err << "Password: " << Qt::flush;
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QFile input;
    QByteArray line;
    if (input.open(stdin, QIODevice::ReadOnly)) {
        line = input.readLine();
    }
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << Qt::endl;
    }
    if (line.endsWith('\n')) {
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    }
    return QString::fromLocal8Bit(line);
}

// The list edits of the setup dialog: Add, a check, Delete.
void applyDatabaseAction(DatabaseList& list, DatabaseAction action, const QString& path) {
    qsizetype index = findDatabase(list, path);
    switch (action) {
        case DatabaseAction::Add:
            addDatabase(list, path);
            break;
        case DatabaseAction::Use:
            if (index < 0) {
                addDatabase(list, path);
                index = list.size() - 1;
            }
            setDatabaseChecked(list, index, true);
            break;
        case DatabaseAction::Remove:
            if (index < 0) {
                throw UsageError{QStringLiteral("no database '%1' in the list").arg(path)};
            }
            deleteDatabase(list, index);
            break;
    }
}

int runSet(const QStringList& arguments) {
    const SetOptions options = parseSetOptions(arguments);
    std::optional<QString> password;
    if (options.passwordFromStdin) {
        password = readPasswordLine();
        if (password->size() > kMaxEditLength) {
            throw UsageError{QStringLiteral("the password takes at most 32 characters")};
        }
    }

    Registry registry = Registry::fromEnvironment();
    ConsoleMessageSeam seam;
    SetupSettings settings;
    try {
        settings = toSetupSettings(loadSetupSettings(registry));
    } catch (const Error& error) {
        seam.error(QLatin1String(kSetupReadFailurePrefix) + error.text() +
                   QStringLiteral("\rNothing was changed."));
        return kStopped;
    }
    settings.user = options.user.value_or(settings.user);
    settings.password = password.value_or(settings.password);
    for (const auto& [action, path] : options.databaseActions) {
        applyDatabaseAction(settings.databases, action, path);
    }
    settings.debug = options.debug.value_or(settings.debug);
    settings.companyPay = options.companyPay.value_or(settings.companyPay);
    settings.defaultRates = options.defaultRates.value_or(settings.defaultRates);
    try {
        saveSetupSettings(registry, settings);
    } catch (const Error& error) {
        seam.error(error.text());
        return kStopped;
    }
    return kDone;
}

QJsonObject settingsJson(const LinkSettings& run, const LinkSettings& setup, bool keyExists,
                         const QString& file) {
    QJsonArray databases;
    for (const QString& path : setup.databases) {
        databases.append(QJsonObject{{QStringLiteral("path"), path},
                                     {QStringLiteral("active"), path == run.dbFile}});
    }
    return QJsonObject{
        {QStringLiteral("file"), file},
        {QStringLiteral("keyExists"), keyExists},
        {QStringLiteral("dbFile"), run.dbFile},
        {QStringLiteral("user"), run.user},
        {QStringLiteral("passwordSet"), !run.password.isEmpty()},
        {QStringLiteral("empNoPos"), run.empNoPos},
        {QStringLiteral("hoursPos"), run.hoursPos},
        {QStringLiteral("ratePos"), run.ratePos},
        {QStringLiteral("debug"), run.debug},
        {QStringLiteral("companyPay"), run.companyPay},
        {QStringLiteral("defaultRates"), run.defaultRates},
        {QStringLiteral("pathCount"), setup.pathCount},
        {QStringLiteral("databases"), databases},
    };
}

void printSettings(QTextStream& out, const LinkSettings& run, const LinkSettings& setup,
                   bool keyExists, const QString& file) {
    out << "HKEY_CURRENT_USER\\" << kLinkSettingsKey << " in " << file << '\n';
    if (!keyExists) {
        out << "(missing: a run creates it with the defaults below and stops)\n";
    }
    const auto line = [&](const char* name, const QString& value) {
        out << QStringLiteral("  %1 %2\n").arg(QLatin1String(name), -13).arg(value);
    };
    line("DBFile", run.dbFile);
    line("User", run.user);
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
        out << (path == run.dbFile ? "  * " : "    ") << path << '\n';
    }
}

int runShow(const QStringList& arguments) {
    bool json = false;
    for (const QString& argument : arguments) {
        if (argument != QLatin1String("--json")) {
            throw UsageError{QStringLiteral("unknown option '%1'").arg(argument)};
        }
        json = true;
    }
    const Registry registry = Registry::fromEnvironment();
    LinkSettings run;
    LinkSettings setup;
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

int runSettingsCommand(const QStringList& arguments) {
    const QString action = arguments.value(0);
    try {
        if (action == QLatin1String("show")) {
            return runShow(arguments.mid(1));
        }
        if (action == QLatin1String("set")) {
            return runSet(arguments.mid(1));
        }
        if (action == QLatin1String("--help")) {
            QTextStream out(stdout);
            out << "usage: quelm-payroll " << kSettingsUsage << Qt::endl;
            return kDone;
        }
        throw UsageError{action.isEmpty()
                             ? QStringLiteral("settings needs show or set")
                             : QStringLiteral("unknown settings action '%1'").arg(action)};
    } catch (const UsageError& error) {
        QTextStream err(stderr);
        err << "error: " << error.text << "\nusage: quelm-payroll " << kSettingsUsage << Qt::endl;
        return kStopped;
    }
}

}  // namespace quelm::cli
