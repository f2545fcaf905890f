#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <optional>

namespace quelm {
class Registry;
}

namespace quelm::link {

// The data objects library this link is built for: its name, size and build time.
inline constexpr char kSdoLibraryName[] = "PaySdo320.dll";
inline constexpr qint64 kSdoLibrarySize = 287744;
inline constexpr char kSdoLibraryBuildTime[] = "26/02/2026 06:12";

// The payroll program as its App Paths entry names it.
struct PayrollProgram {
    QString path;  // empty when there is no entry or it names no program
    // Where the library is looked for: the entry's "Path", or without one the program's own
    // folder; ends in a separator unless empty.
    QString folder;
};
PayrollProgram findPayrollProgram(const Registry& registry);

// The library in the folder, whatever the letter case of its name; nullopt when there is none.
std::optional<QFileInfo> findSdoLibrary(const QString& folder);
// The library's last-write time as local time, as file dates keep it (whole seconds in steps of
// two).
QDateTime sdoFileDateTime(const QFileInfo& library);
// Whether the library is the build's: written less than two hours from its build time, and of
// exactly its size.
bool isExpectedSdoLibrary(const QFileInfo& library);

// CheckSdoVersion: whether the payroll installation carries the data objects library this link
// was built for. Passes when the payroll program or the library is not installed; otherwise the
// library must be the expected one.
bool CheckSdoVersion(const Registry& registry);

}  // namespace quelm::link
