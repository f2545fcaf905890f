#include "cli/gui_command.h"

#include "cli/command_line.h"
#include "common/error.h"
#include "common/export_abi.h"
#include "platform/db/database_aliases.h"
#include "platform/library/deliverable_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace quelm::cli {

namespace {

// Whether a window can be shown: without it the windowing layer would end the program at once.
// A platform other than the X and Wayland ones (offscreen, vnc, ...) needs no display; a local X
// display needs its server's socket.
std::optional<QString> missingDisplay() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland"))) {
        return std::nullopt;
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        return QStringLiteral("gui needs a display, and DISPLAY is not set");
    }
    if (display.startsWith(QLatin1Char(':'))) {
        const QString number = display.mid(1).section(QLatin1Char('.'), 0, 0);
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + number)) {
            return QStringLiteral("gui needs a display, and no X server runs on DISPLAY %1")
                .arg(display);
        }
    }
    return std::nullopt;
}

}  // namespace

int runGuiCommand(const QStringList& arguments) {
    CommandLine line(kGuiUsage);
    line.addOption(QStringLiteral("data"),
                   QStringLiteral("the data folder, or an alias of QUELMDB.INI"),
                   QStringLiteral("DIR|ALIAS"));
    if (!line.parse(arguments)) {
        return kDone;
    }
    line.refuseExtraWords();
    if (!line.isSet(QStringLiteral("data"))) {
        line.refuse(QStringLiteral("gui needs --data"));
    }
    const QString given = line.value(QStringLiteral("data"));
    // An alias of the alias file is passed on as it is, as the main program passes its alias.
    const bool alias = db::isDatabaseAlias(given);
    if (!alias && !QFileInfo(given).isDir()) {
        throw Error(QStringLiteral("the data folder '%1' does not exist").arg(given));
    }
    if (const auto missing = missingDisplay()) {
        throw Error(*missing);
    }
    const QString folder = alias ? given : QDir(given).absolutePath();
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
