/*
 * Decides whether the installed payroll program's data objects library matches the one this link
 * was built against. findPayrollProgram reads the program's path and folder from its App Paths
 * entry under HKEY_LOCAL_MACHINE. findSdoLibrary then looks for the library in that folder, and
 * isExpectedSdoLibrary compares its size and its modification time, rounded down to even seconds,
 * with the built-in values. CheckSdoVersion fails only when the program and the library are both
 * present and the library differs.
 */
#include "link/sdo_version_check.h"

#include "common/format_settings.h"
#include "platform/registry/registry.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>

namespace quelm::link {

namespace {

const QString kAppPathsKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PAYROLL.EXE");
constexpr qint64 kTimeToleranceSeconds = 2 * 60 * 60;

bool endsInSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'));
}

// The program's folder from its path, for an App Paths entry without a "Path" value.
QString folderOf(const QString& programPath) {
    // The later of the two separators wins, so mixed paths work: C:\Pay\PAYROLL.EXE gives C:\Pay\,
    // and a bare name with neither gives an empty folder.
    const qsizetype last = std::max(programPath.lastIndexOf(QLatin1Char('\\')),
                                    programPath.lastIndexOf(QLatin1Char('/')));
    return last < 0 ? QString() : programPath.left(last + 1);
}

}  // namespace

PayrollProgram findPayrollProgram(const Registry& registry) {
    const std::optional<RegistryKey> appPaths = registry.readKey(Hive::LocalMachine, kAppPathsKey);
    if (!appPaths) {
        return {};
    }
    PayrollProgram program;
    // The path comes from the value read with an empty name; a missing value leaves it empty.
    program.path = appPaths->readString(QString()).value_or(QString());
    program.folder = appPaths->readString(QStringLiteral("Path")).value_or(QString());
    if (program.folder.isEmpty()) {
        program.folder = folderOf(program.path);
    }
    if (!program.folder.isEmpty() && !endsInSeparator(program.folder)) {
        program.folder += QDir::separator();
    }
    return program;
}

// An empty folder means the current directory; hidden and system files count, and the first match
// is taken.
std::optional<QFileInfo> findSdoLibrary(const QString& folder) {
    // Windows finds the library whatever the letter case of its name.
    const QFileInfoList found = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                    .entryInfoList({QString::fromLatin1(kSdoLibraryName)},
                                                   QDir::Files | QDir::Hidden | QDir::System);
    return found.isEmpty() ? std::nullopt : std::optional<QFileInfo>(found.first());
}

QDateTime sdoFileDateTime(const QFileInfo& library) {
    QDateTime when = library.lastModified().toLocalTime();
    const QTime time = when.time();
    // Seconds are rounded down to an even number: 06:12:37 becomes 06:12:36.
    when.setTime(QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
    return when;
}

bool isExpectedSdoLibrary(const QFileInfo& library) {
    const qint64 apart = std::llabs(
        parseDateTime(QString::fromLatin1(kSdoLibraryBuildTime)).secsTo(sdoFileDateTime(library)));
    // The gap must be strictly under two hours, so a file written exactly two hours off fails.
    return apart < kTimeToleranceSeconds && library.size() == kSdoLibrarySize;
}

bool CheckSdoVersion(const Registry& registry) {
    const PayrollProgram program = findPayrollProgram(registry);
    // With no program file to check against, the check passes.
    if (program.path.isEmpty() || !QFileInfo(program.path).isFile()) {
        return true;
    }
    const std::optional<QFileInfo> library = findSdoLibrary(program.folder);
    return !library || isExpectedSdoLibrary(*library);
}

}  // namespace quelm::link
