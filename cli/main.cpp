/*
 * Entry point of quelm-payroll. It first creates the Qt application object the command needs: a
 * QGuiApplication for history writing a PDF, none for gui, and a QCoreApplication otherwise. It
 * then handles --version and help, and sends the first word to its entry in kCommands. runCommand
 * turns thrown errors into messages on stderr and exit kStopped.
 */
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/company_command.h"
#include "cli/data_command.h"
#include "cli/default_company_note.h"
#include "cli/demo_command.h"
#include "cli/doctor_command.h"
#include "cli/export_command.h"
#include "cli/gui_command.h"
#include "cli/journal_commands.h"
#include "cli/pass_command.h"
#include "cli/periods_command.h"
#include "cli/rates_command.h"
#include "cli/register_command.h"
#include "cli/settings_command.h"
#include "cli/upgrade_command.h"
#include "common/error.h"
#include "common/format_settings.h"
#include "common/printable_text.h"
#include "common/product_version.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace quelm::cli {
namespace {

// Matched by exact name. The usage lines print in this order.
constexpr Command kCommands[] = {
    {"company", kCompanyUsage, runCompanyCommand},
    {"data", kDataUsage, runDataCommand},
    {"demo", kDemoUsage, runDemoCommand},
    {"doctor", kDoctorUsage, runDoctorCommand},
    {"export", kExportUsage, runExportCommand},
    {kGuiCommandName, kGuiUsage, runGuiCommand},
    {"history", kHistoryUsage, runHistoryCommand},
    {"pass", kPassUsage, runPassCommand},
    {"periods", kPeriodsUsage, runPeriodsCommand},
    {"rates", kRatesUsage, runRatesCommand},
    {"register", kRegisterUsage, runRegisterCommand},
    {"settings", kSettingsUsage, runSettingsCommand},
    {"undo", kUndoUsage, runUndoCommand},
    {"upgrade", kUpgradeUsage, runUpgradeCommand},
};

// Returns kStopped so that the error paths can return it directly. The help path prints to stdout
// and returns kDone instead.
int printProgramUsage(QTextStream& stream) {
    stream << "usage: quelm-payroll COMMAND [ARGUMENTS]\n"
              "       quelm-payroll help [COMMAND [ACTION]] | --help | --version\n\ncommands:\n";
    for (const Command& command : kCommands) {
        stream << "  " << command.usage << '\n';
    }
    stream.flush();
    return kStopped;
}

void printError(QTextStream& err, const QString& text) {
    err << "error: " << quelm::printableText(text) << '\n';
    if (const QString note = defaultCompanyNote(text); !note.isEmpty()) {
        err << note << '\n';
    }
    err.flush();
}

// UsageError is caught first and prints its command, text and usage. Other quelm::Errors, and any
// std::exception, go through printError, which can add the default-company note. Each of them ends
// with kStopped.
int runCommand(const Command& command, const QStringList& arguments) {
    QTextStream err(stderr);
    try {
        return command.run(arguments);
    } catch (const UsageError& error) {
        err << "error: " << error.command << ": " << error.text << "\nusage: quelm-payroll "
            << error.usage << Qt::endl;
    } catch (const quelm::Error& error) {
        printError(err, error.text());
    } catch (const std::exception& error) {
        // Failures of the platform layers (the database engine's among them).
        printError(err, QString::fromUtf8(error.what()));
    }
    return kStopped;
}

}  // namespace
}  // namespace quelm::cli

int main(int argc, char* argv[]) {
    using namespace quelm::cli;
    // The gui command hands the process to a library that shows windows and makes the application
    // object it needs; none may exist before it.
    std::unique_ptr<QCoreApplication> application;
    // The words are converted with the local 8-bit encoding before any application object exists,
    // so historyWritesPdf can choose which one to make.
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        words.append(QString::fromLocal8Bit(argv[i]));
    }
    if (historyWritesPdf(words)) {
        // Text is laid out without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            // The offscreen platform is set only when the variable is unset, so a platform the
            // user chose is kept.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else if (argc < 2 || std::strcmp(argv[1], kGuiCommandName) != 0) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("quelm-payroll"));
    quelm::ApplyDateFormats();

    QStringList arguments = words;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.isEmpty()) {
        return printProgramUsage(err);
    }
    QString name = arguments.takeFirst();
    if (name == QLatin1String("--version")) {
        out << "quelm-payroll " << quelm::productVersion() << Qt::endl;
        return kDone;
    }
    // "help COMMAND [ACTION]" is "COMMAND [ACTION] --help".
    if (name == QLatin1String("help") && !arguments.isEmpty()) {
        name = arguments.takeFirst();
        arguments.append(QStringLiteral("--help"));
    }
    if (name == QLatin1String("help") || name == QLatin1String("-h") ||
        name == QLatin1String("--help")) {
        printProgramUsage(out);
        return kDone;
    }
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name)) {
            return runCommand(command, arguments);
        }
    }
    // An unknown name is reported on stderr, followed by the usage, with exit kStopped.
    err << "error: unknown command '" << name << "'\n";
    return printProgramUsage(err);
}
