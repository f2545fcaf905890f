/*
 * Loads a library named on the command line by its absolute path and calls one of its two
 * registration entry points, reporting the outcome on stderr. runRegisterCommand reads the single
 * LIBRARY word and the --unregister switch. It checks that the path names an existing regular
 * file, loads it with QLibrary, then resolves and calls the chosen exported function. Every
 * failure goes through stop, which prints one error line and returns kStopped.
 */
#include "cli/register_command.h"

#include "cli/command_line.h"

#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>

#include <cstdint>

namespace quelm::cli {

namespace {

using RegistrationEntryPoint = std::uint32_t (*)();

// Prints one "error:" line and gives kStopped, so that each check can end with a single return
// stop(...).
int stop(const QString& text) {
    QTextStream(stderr) << "error: " << text << Qt::endl;
    return kStopped;
}

}  // namespace

int runRegisterCommand(const QStringList& arguments) {
    CommandLine line(kRegisterUsage);
    line.addOption(QStringLiteral("unregister"),
                   QStringLiteral("call DllUnregisterServer instead of DllRegisterServer"));
    // A false parse means help was asked for, which ends the command as done rather than stopped.
    if (!line.parse(arguments)) {
        return kDone;
    }
    const bool unregistering = line.isSet(QStringLiteral("unregister"));
    const QString library = line.onePositional(QStringLiteral("LIBRARY"));
    // By its path, never looked for elsewhere: the file named is the file registered.
    const QString path = QFileInfo(library).absoluteFilePath();
    const QFileInfo file(path);
    if (!file.exists()) {
        return stop(QStringLiteral("%1 does not exist").arg(library));
    }
    if (!file.isFile()) {
        return stop(QStringLiteral("%1 is not a regular file").arg(library));
    }
    QLibrary loaded(path);
    if (!loaded.load()) {
        return stop(QStringLiteral("Cannot load %1: %2").arg(library, loaded.errorString()));
    }
    const char* entryName = unregistering ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entryPoint = reinterpret_cast<RegistrationEntryPoint>(loaded.resolve(entryName));
    if (entryPoint == nullptr) {
        return stop(
            QStringLiteral("%1 has no entry point %2").arg(library, QLatin1String(entryName)));
    }
    const std::uint32_t status = entryPoint();
    // Only the top bit of the returned status decides failure: 0x80000001 stops and is printed as
    // eight hex digits, while 0 or 1 count as success.
    if ((status & 0x80000000u) != 0) {
        return stop(QStringLiteral("%1 in %2 failed with status 0x%3")
                        .arg(QLatin1String(entryName), library)
                        .arg(status, 8, 16, QLatin1Char('0')));
    }
    QTextStream(stderr) << "information: " << entryName << " in " << library << " succeeded."
                        << Qt::endl;
    return kDone;
}

}  // namespace quelm::cli
