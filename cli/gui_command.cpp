#include "cli/gui_command.h"

#include "cli/command_line.h"
#include "common/error.h"
#include "common/export_abi.h"
#include "platform/library/deliverable_library.h"

#include <QDir>
#include <QFile>

namespace quelm::cli {

int runGuiCommand(const QStringList& arguments) {
    CommandLine line(kGuiUsage);
    line.addOption(QStringLiteral("data"), QStringLiteral("the data folder"),
                   QStringLiteral("DIR"));
    if (!line.parse(arguments)) {
        return kDone;
    }
    line.refuseExtraWords();
    if (!line.isSet(QStringLiteral("data"))) {
        line.refuse(QStringLiteral("gui needs --data"));
    }
    const QString folder = QDir(line.value(QStringLiteral("data"))).absolutePath();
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
