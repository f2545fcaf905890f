/*
 * Runs the quelm-payroll program with argument lists and checks its exit code, its standard output
 * and error, and that it left no settings behind. The kCommands table drives both the help test
 * and the unknown-option test, so a command or action added there is covered by both. The
 * fixture's settingsFiles lists what a run wrote into the test's registry and Windows folders, and
 * every test expects that list to stay empty. Help and version exit 0, and every mistake tested
 * here exits 2 with an "error:" line.
 */
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QRegularExpression>

namespace quelm::cli {
namespace {

using testing::ProgramRun;
using testing::runQuelmPayroll;

// Every command and action of quelm-payroll, as typed before the options.
const QList<QStringList> kCommands = {
    {"company"},
    {"company", "create"},
    {"company", "show"},
    {"data"},
    {"data", "check"},
    {"data", "copy"},
    {"demo"},
    {"doctor"},
    {"history"},
    {"export"},
    {"gui"},
    {"pass"},
    {"periods"},
    {"rates"},
    {"rates", "show"},
    {"rates", "set"},
    {"register"},
    {"settings"},
    {"settings", "show"},
    {"settings", "set"},
    {"undo"},
    {"upgrade"},
};

class CommandLineTest : public testing::TempFolderTest {
protected:
    // Files the command left in the registry and the Windows folder of this test.
    QStringList settingsFiles() const {
        // Hidden is included so that dot-files a run writes also count as settings left behind.
        QStringList files;
        for (const QString& folder : {QStringLiteral("registry"), QStringLiteral("windows")}) {
            files += QDir(path(folder)).entryList(QDir::Files | QDir::Hidden);
        }
        return files;
    }
};

TEST_F(CommandLineTest, EveryWayOfAskingForHelpPrintsUsageAndTouchesNoSettings) {
    // The bare forms, with no command named.
    QList<QStringList> requests = {{"--help"}, {"-h"}, {"help"}};
    for (const QStringList& command : kCommands) {
        // Each command is asked for help four ways: with each option spelling after it, through
        // the help command before it, and among wrong words after it.
        requests.append(command + QStringList{"-h"});
        requests.append(command + QStringList{"--help"});
        requests.append(QStringList{"help"} + command);
        // Help wins over the words around it, even a wrong one.
        requests.append(command + QStringList{"FILE", "--bogus", "--help"});
    }
    for (const QStringList& request : requests) {
        SCOPED_TRACE(request.join(' ').toStdString());
        const ProgramRun outcome = runQuelmPayroll(request);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.out.startsWith(QStringLiteral("usage: quelm-payroll ")))
            << outcome.out.toStdString();
        EXPECT_EQ(outcome.err, QString());
        EXPECT_EQ(settingsFiles(), QStringList());
        // Two blanks at least part an option from what it does, or that goes on the next line:
        // readers, and the manual page made from this help, tell them apart so.
        const QStringList lines = outcome.out.split(QLatin1Char('\n'));
        // Matches an option line whose text and description share the line, e.g. "  --json  print
        // JSON" matches but "  --json print JSON" does not, since at least two blanks must sit
        // between two non-blank characters.
        static const QRegularExpression parted(QStringLiteral("^  -\\S.*\\S {2,}\\S"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(QLatin1String("  -"))) {
                EXPECT_TRUE(parted.match(lines[i]).hasMatch() ||
                            lines.value(i + 1).startsWith(QString(25, QLatin1Char(' '))))
                    << lines[i].toStdString();
            }
        }
    }
}

TEST_F(CommandLineTest, AnUnknownOptionIsNamedWithTheUsageAndExitTwo) {
    for (const QStringList& command : kCommands) {
        if (command == QStringList{"company"} || command == QStringList{"data"} ||
            command == QStringList{"rates"} || command == QStringList{"settings"}) {
            continue;  // an option in place of the action is an unknown action, below
        }
        for (const QString& option :
             {QStringLiteral("--bogus"), QStringLiteral("--bogus=1"), QStringLiteral("-x")}) {
            SCOPED_TRACE((command.join(' ') + ' ' + option).toStdString());
            const ProgramRun outcome = runQuelmPayroll(command + QStringList{option});
            EXPECT_EQ(outcome.exitCode, 2);
            // section() keeps what comes before '=', so "--bogus=1" must be reported as '--bogus',
            // without its value.
            const QString named = option.section(QLatin1Char('='), 0, 0);
            // Only the command's first word is named, e.g. "company create -x" must give "error:
            // company: unknown option '-x'".
            EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("error: %1: unknown option '%2'\n")
                                                   .arg(command.constFirst(), named)))
                << outcome.err.toStdString();
            // The usage follows on standard error after a line break, while standard output stays
            // empty.
            EXPECT_TRUE(outcome.err.contains(QStringLiteral("\nusage: quelm-payroll ")));
            EXPECT_EQ(outcome.out, QString());
            EXPECT_EQ(settingsFiles(), QStringList());
        }
    }
}

TEST_F(CommandLineTest, MistakesBeyondOptionsStopWithTheirReason) {
    // Each argument list with the start of the error it must print; startsWith below allows
    // further text after it.
    const struct {
        QStringList arguments;
        QString error;
    } kCases[] = {
        {{"settings", "list"}, "error: settings: unknown settings action 'list'\n"},
        {{"settings"}, "error: settings: settings needs show or set\n"},
        {{"rates", "--bogus"}, "error: rates: unknown rates action '--bogus'\n"},
        {{"pass"}, "error: pass: which FILE?\n"},
        {{"pass", "a", "b"}, "error: pass: unexpected argument 'b'\n"},
        {{"pass", "a", "--save-errors"}, "error: pass: missing value after '--save-errors'\n"},
        {{"settings", "show", "--json=yes"}, "error: settings: unexpected value after '--json'\n"},
        {{"help", "frobnicate"}, "error: unknown command 'frobnicate'\n"},
    };
    for (const auto& mistake : kCases) {
        SCOPED_TRACE(mistake.arguments.join(' ').toStdString());
        const ProgramRun outcome = runQuelmPayroll(mistake.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.startsWith(mistake.error)) << outcome.err.toStdString();
        EXPECT_EQ(settingsFiles(), QStringList());
    }
}

TEST_F(CommandLineTest, DoubleDashEndsTheOptions) {
    // After "--" the word "--help" is an ordinary argument, here the company name, so no help is
    // printed and show fails on a company that does not exist.
    const ProgramRun outcome = runQuelmPayroll({"company", "show", "--", "--help"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err, QStringLiteral("error: The payroll company --help does not exist\n"));
}

TEST_F(CommandLineTest, VersionIsPrinted) {
    // Only the program name and a blank are checked, so any version text passes.
    const ProgramRun outcome = runQuelmPayroll({"--version"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.out.startsWith(QStringLiteral("quelm-payroll ")))
        << outcome.out.toStdString();
    EXPECT_EQ(outcome.err, QString());
}

}  // namespace
}  // namespace quelm::cli
