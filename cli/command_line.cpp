/*
 * Reads the command line for every subcommand. CommandLine wraps a QCommandLineParser that always
 * carries -h/--help, keeps its own list of options for the help text, and turns any parse mistake
 * into a UsageError through refuseUsage. Options must be added before parse, and the accessors are
 * only meaningful once parse has returned true. runAction picks an action by the first word and
 * hands that action the remaining words. Help is looked for only before "--".
 */
#include "cli/command_line.h"

#include <QTextStream>

namespace quelm::cli {

namespace {

// The command's name is the usage up to its first blank, so "company create STORE ..." gives
// "company". With no blank, indexOf returns -1 and left(-1) returns the whole text.
QString firstWord(const char* usage) {
    const QString text = QString::fromUtf8(usage);
    return text.left(text.indexOf(QLatin1Char(' ')));
}

// How an option is shown in the usage: one letter after one dash, words after two.
QString withDashes(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// QCommandLineParser gives an unknown option's name without its dashes: the word as typed.
QString asTyped(const QString& name, const QStringList& arguments) {
    // Each word is cut at '=' and stripped of its leading dashes, so "--fromm=x" matches the name
    // "fromm" and gives "--fromm". The first match wins. A bare "--" strips to nothing and never
    // matches.
    for (const QString& word : arguments) {
        const QString option = word.section(QLatin1Char('='), 0, 0);
        qsizetype dashes = 0;
        while (dashes < option.size() && option.at(dashes) == QLatin1Char('-')) {
            ++dashes;
        }
        if (dashes > 0 && option.mid(dashes) == name) {
            return option;
        }
    }
    return withDashes(name);
}

// "Missing value after '--from'." reads as "missing value after '--from'".
QString asProblem(QString text) {
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    if (!text.isEmpty()) {
        // Only the first character is lowered, so option names later in the text keep their case.
        text[0] = text.at(0).toLower();
    }
    return text;
}

}  // namespace

void refuseUsage(const char* usage, const QString& problem) {
    // The whole usage travels with the error so that it can be printed after the problem.
    throw UsageError{firstWord(usage), problem, QString::fromUtf8(usage)};
}

int printUsage(const char* usage) {
    QTextStream(stdout) << "usage: quelm-payroll " << usage << Qt::endl;
    return kDone;
}

bool asksForHelp(const QStringList& arguments) {
    for (const QString& word : arguments) {
        // Words after "--" are positional, so "show -- --help" names a file called --help rather
        // than asking for help.
        if (word == QLatin1String("--")) {
            return false;
        }
        if (word == QLatin1String("-h") || word == QLatin1String("--help")) {
            return true;
        }
    }
    return false;
}

CommandLine::CommandLine(const char* usage) : usage_(usage) {
    // With this mode "-json" is read as "--json" rather than as the letters j, s, o and n.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // options_ keeps every option in the order added, help first, because the help listing walks
    // it and not the parser.
    options_.emplace_back(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("print this usage"));
    parser_.addOption(options_.back());
}

void CommandLine::addOption(const QString& name, const QString& description,
                            const QString& valueName) {
    options_.emplace_back(name, description, valueName);
    parser_.addOption(options_.back());
}

bool CommandLine::parse(const QStringList& arguments) {
    // Help is checked before the parser runs, so "--bogus --help" prints help instead of refusing
    // --bogus.
    if (asksForHelp(arguments)) {
        QTextStream out(stdout);
        out << "usage: quelm-payroll " << usage_ << "\n\noptions:\n";
        for (const QCommandLineOption& option : options_) {
            QStringList names;
            for (const QString& name : option.names()) {
                names << withDashes(name);
            }
            const QString name =
                names.join(QStringLiteral(", ")) +
                (option.valueName().isEmpty() ? QString() : QLatin1Char(' ') + option.valueName());
            // Two blanks at least between an option and what it does, as readers of help expect.
            const int column = 22;
            out << "  " << name;
            if (name.size() >= column) {
                // The listing indents by two and puts descriptions at column 25. "--from
                // FILE.json" (16 characters) gets 7 blanks. A name of 22 or more characters moves
                // its description to the next line, indented by 25.
                out << '\n' << QString(column + 3, QLatin1Char(' '));
            } else {
                out << QString(column + 1 - name.size(), QLatin1Char(' '));
            }
            out << option.description() << '\n';
        }
        out.flush();
        // False tells the caller that help was printed and nothing else should run. Callers return
        // kDone.
        return false;
    }
    // The parser takes the program's name first.
    if (!parser_.parse(QStringList{QStringLiteral("quelm-payroll")} + arguments)) {
        // The unknown names are filled only for unknown options. Other mistakes, such as a missing
        // value, come from errorText and are reworded by asProblem. Only the first unknown option
        // is named.
        const QStringList unknown = parser_.unknownOptionNames();
        refuse(unknown.isEmpty() ? asProblem(parser_.errorText())
                                 : QStringLiteral("unknown option '%1'")
                                       .arg(asTyped(unknown.constFirst(), arguments)));
    }
    return true;
}

bool CommandLine::onOff(const QString& name) const {
    const QString text = value(name);
    if (text != QLatin1String("on") && text != QLatin1String("off")) {
        // An option that was not given has an empty value, which is refused as "not ''".
        refuse(QStringLiteral("--%1 takes on or off, not '%2'").arg(name, text));
    }
    return text == QLatin1String("on");
}

void CommandLine::refuseExtraWords() const {
    if (!positional().isEmpty()) {
        refuse(QStringLiteral("unexpected argument '%1'").arg(positional().constFirst()));
    }
}

QString CommandLine::onePositional(const QString& what) const {
    const QStringList words = positional();
    if (words.isEmpty()) {
        refuse(QStringLiteral("which %1?").arg(what));
    }
    if (words.size() > 1) {
        // "show a b" refuses 'b'. With no word at all, the message is "which STORE?" when what is
        // "STORE".
        refuse(QStringLiteral("unexpected argument '%1'").arg(words.at(1)));
    }
    return words.constFirst();
}

void CommandLine::refuse(const QString& problem) const {
    refuseUsage(usage_, problem);
}

int runAction(const QStringList& arguments, const char* usage,
              std::initializer_list<Action> actions) {
    const QString word = arguments.value(0);
    QStringList names;
    for (const Action& action : actions) {
        // An action is matched before help is looked at, so "company create --help" reaches the
        // action, whose own CommandLine prints the help.
        if (word == QLatin1String(action.name)) {
            return action.run(arguments.mid(1));
        }
        names << QString::fromLatin1(action.name);
    }
    // Reached only when no action matched, for example "company --help".
    if (asksForHelp(arguments)) {
        return printUsage(usage);
    }
    const QString command = firstWord(usage);
    // With no words at all, value(0) is empty and the message lists every action: "company needs
    // create or show".
    refuseUsage(usage,
                word.isEmpty()
                    ? QStringLiteral("%1 needs %2").arg(command, names.join(QStringLiteral(" or ")))
                    : QStringLiteral("unknown %1 action '%2'").arg(command, word));
}

}  // namespace quelm::cli
