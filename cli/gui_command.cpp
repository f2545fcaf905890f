#include "cli/gui_command.h"

#include "cli/command_line.h"
#include "common/error.h"
#include "common/export_abi.h"
#include "platform/db/database_aliases.h"
#include "platform/library/deliverable_library.h"
#include "platform/ui/qt/environment_message_seam.h"
#include "upgrade/upgrade_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <unistd.h>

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

// The data folder given, else the one the Quelm installation names, as the upgrade reads it.
QString chosenDataFolder(const CommandLine& line) {
    if (line.isSet(QStringLiteral("data"))) {
        return line.value(QStringLiteral("data"));
    }
    const QString named = upgrade::readQuelmIniFolders().dataFolder;
    if (named.isEmpty()) {
        throw Error(
            QStringLiteral("gui needs --data DIR, or the Quelm data folder as DBPath in "
                           "section [DatabaseEngine] of quelm.ini"));
    }
    return named;
}

// Loads `name` by bare name, as the deliverables load each other.
void loadLibrary(const DeliverableLibrary& library) {
    if (library.handle() == 0) {
        throw Error(
            QStringLiteral("Cannot load %1: %2").arg(library.fileName(), library.lastError()));
    }
}

void* entryPointOf(const DeliverableLibrary& library, const char* name) {
    void* entry = library.entryPoint(name);
    if (entry == nullptr) {
        throw Error(QStringLiteral("%1 has no entry point %2: %3")
                        .arg(library.fileName(), QLatin1String(name), library.lastError()));
    }
    return entry;
}

void showLinkSetup() {
    const DeliverableLibrary library(QStringLiteral("Vantrel"));
    loadLibrary(library);
    reinterpret_cast<PlainEntryPoint>(entryPointOf(library, "LinkSetup"))();
}

void showExportDialog(const QString& folder) {
    const DeliverableLibrary library(QStringLiteral("Ostrum"));
    loadLibrary(library);
    auto doPayroll = reinterpret_cast<TextEntryPoint>(entryPointOf(library, "DoPayroll"));
    const LongStringArgument argument(QFile::encodeName(folder));
    doPayroll(argument.pointer());
}

// Started from a menu, standard error is no terminal and nobody reads it: a failure is shown in a
// box as well, where a box can be seen (a display of the desktop, or the console messages that
// stand in for boxes). Returns whether it was shown on the console, which then said it all.
bool showFailureInABox(const QString& text) {
    if (isatty(STDERR_FILENO) == 1) {
        return false;
    }
    const bool console = EnvironmentMessageSeam::onConsole();
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool seen = platform.isEmpty() || platform.startsWith(QLatin1String("xcb")) ||
                      platform.startsWith(QLatin1String("wayland"));
    if (!console && (!seen || missingDisplay())) {
        return false;
    }
    EnvironmentMessageSeam().error(
        text + QStringLiteral("\r\rIn a terminal, quelm-payroll doctor checks the whole set-up."));
    return console;
}

int runGui(const QStringList& arguments) {
    CommandLine line(kGuiUsage);
    line.addOption(QStringLiteral("data"),
                   QStringLiteral("the data folder, or an alias of QUELMDB.INI"),
                   QStringLiteral("DIR|ALIAS"));
    line.addOption(QStringLiteral("link-setup"), QStringLiteral("the link's setup dialog"));
    if (!line.parse(arguments)) {
        return kDone;
    }
    line.refuseExtraWords();
    if (line.isSet(QStringLiteral("link-setup"))) {
        if (line.isSet(QStringLiteral("data"))) {
            line.refuse(QStringLiteral("--link-setup takes no --data"));
        }
        if (const auto missing = missingDisplay()) {
            throw Error(*missing);
        }
        showLinkSetup();
        return kDone;
    }
    const QString given = chosenDataFolder(line);
    // An alias of the alias file is passed on as it is, as the main program passes its alias.
    const bool alias = db::isDatabaseAlias(given);
    if (!alias && !QFileInfo(given).isDir()) {
        throw Error(QStringLiteral("the data folder '%1' does not exist").arg(given));
    }
    if (const auto missing = missingDisplay()) {
        throw Error(*missing);
    }
    showExportDialog(alias ? given : QDir(given).absolutePath());
    return kDone;
}

}  // namespace

int runGuiCommand(const QStringList& arguments) {
    try {
        return runGui(arguments);
    } catch (const Error& error) {
        if (showFailureInABox(error.text())) {
            return kStopped;
        }
        throw;
    }
}

}  // namespace quelm::cli
