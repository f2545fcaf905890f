#include "cli/commands.h"
#include "cli/company_command.h"
#include "cli/data_command.h"
#include "cli/demo_command.h"
#include "cli/export_command.h"
#include "cli/pass_command.h"
#include "cli/periods_command.h"
#include "cli/rates_command.h"
#include "cli/register_command.h"
#include "cli/settings_command.h"
#include "common/error.h"
#include "common/format_settings.h"
#include "common/printable_text.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

namespace quelm::cli {
namespace {

constexpr Command kCommands[] = {
    {"company", kCompanyUsage, runCompanyCommand},
    {"data", kDataUsage, runDataCommand},
    {"demo", kDemoUsage, runDemoCommand},
    {"export", kExportUsage, runExportCommand},
    {"pass", kPassUsage, runPassCommand},
    {"periods", kPeriodsUsage, runPeriodsCommand},
    {"rates", kRatesUsage, runRatesCommand},
    {"register", kRegisterUsage, runRegisterCommand},
    {"settings", kSettingsUsage, runSettingsCommand},
};

int printUsage(QTextStream& stream) {
    stream << "usage: quelm-payroll COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const Command& command : kCommands) {
        stream << "  " << command.usage << '\n';
    }
    stream.flush();
    return kStopped;
}

}  // namespace
}  // namespace quelm::cli

int main(int argc, char* argv[]) {
    using namespace quelm::cli;
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quelm-payroll"));
    quelm::ApplyDateFormats();

    QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")) {
        QTextStream out(stdout);
        printUsage(out);
        return arguments.isEmpty() ? kStopped : kDone;
    }
    const QString name = arguments.takeFirst();
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name)) {
            try {
                return command.run(arguments);
            } catch (const quelm::Error& error) {
                err << "error: " << quelm::printableText(error.text()) << Qt::endl;
                return kStopped;
            } catch (const std::exception& error) {
                // Failures of the platform layers (the database engine's among them).
                err << "error: " << quelm::printableText(QString::fromUtf8(error.what()))
                    << Qt::endl;
                return kStopped;
            }
        }
    }
    err << "error: unknown command '" << name << "'\n";
    return printUsage(err);
}
