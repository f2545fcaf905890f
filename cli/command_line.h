#pragma once

#include "cli/commands.h"

#include <QCommandLineParser>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace quelm::cli {

// A mistake in the command line: main prints "error: COMMAND: TEXT" and the command's usage on
// stderr and exits 2; nothing has been read or written.
struct UsageError {
    QString command;
    QString text;
    QString usage;
};

// Throws the UsageError of the command whose usage this is.
[[noreturn]] void refuseUsage(const char* usage, const QString& problem);

// Prints "usage: quelm-payroll USAGE" on stdout; returns kDone.
int printUsage(const char* usage);

// True when -h or --help comes before "--": help wins over every other word.
bool asksForHelp(const QStringList& arguments);

// The options of one command or action, read as every command reads them: "--name value",
// "--name=value", "--" ends the options, -h and --help print the usage, an unknown option is
// named. `usage` is the command's usage after the program's name; its first word names the
// command in errors.
class CommandLine {
public:
    explicit CommandLine(const char* usage);

    // A switch, or with a value name an option that takes a value.
    void addOption(const QString& name, const QString& description,
                   const QString& valueName = QString());

    // Reads the words after the command (and action); false when help was asked for and printed.
    [[nodiscard]] bool parse(const QStringList& arguments);

    bool isSet(const QString& name) const { return parser_.isSet(name); }
    QString value(const QString& name) const { return parser_.value(name); }
    QStringList values(const QString& name) const { return parser_.values(name); }
    // The options as given, in order, each as often as it was given.
    QStringList optionNames() const { return parser_.optionNames(); }
    QStringList positional() const { return parser_.positionalArguments(); }
    // The value of an on|off option.
    bool onOff(const QString& name) const;
    // Refuses any positional argument.
    void refuseExtraWords() const;
    // The single positional argument `what`, refused when missing or followed by another.
    QString onePositional(const QString& what) const;

    [[noreturn]] void refuse(const QString& problem) const;

private:
    const char* usage_;
    QCommandLineParser parser_;
    std::vector<QCommandLineOption> options_;
};

// A command made of actions ("settings show", "settings set"): the first word picks the action,
// which receives the words after it; without an action, -h or --help print the command's usage.
struct Action {
    const char* name;
    CommandHandler run;
};
int runAction(const QStringList& arguments, const char* usage,
              std::initializer_list<Action> actions);

}  // namespace quelm::cli
