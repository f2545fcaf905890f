#include "cli/gui_command.h"

#include "cli/commands.h"
#include "common/error.h"
#include "common/export_abi.h"
#include "platform/library/deliverable_library.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace quelm::cli {

namespace {

[[noreturn]] void refuseUsage(const QString& problem) {
    throw Error(
        QStringLiteral("gui: %1\nusage: quelm-payroll %2").arg(problem, QLatin1String(kGuiUsage)));
}

}  // namespace

int runGuiCommand(const QStringList& arguments) {
    if (arguments.contains(QLatin1String("--help"))) {
        QTextStream(stdout) << "usage: quelm-payroll " << kGuiUsage << Qt::endl;
        return kDone;
    }
    if (arguments.size() != 2 || arguments.front() != QLatin1String("--data")) {
        refuseUsage(QStringLiteral("--data names the data folder and is needed"));
    }
    const QString folder = QDir(arguments.at(1)).absolutePath();
    const DeliverableLibrary library(QStringLiteral("Ostrum"));
    if (library.handle() == 0) {
        throw Error(
            QStringLiteral("Cannot load %1: %2").arg(library.fileName(), library.lastError()));
    }
    auto doPayroll = reinterpret_cast<TextEntryPoint>(library.entryPoint("DoPayroll"));
    if (doPayroll == nullptr) {
        throw Error(QStringLiteral("%1 has no entry point DoPayroll: %2")
                        .arg(library.fileName(), library.lastError()));
    }
    const LongStringArgument argument(QFile::encodeName(folder));
    doPayroll(argument.pointer());
    return kDone;
}

}  // namespace quelm::cli
