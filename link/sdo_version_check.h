#pragma once

namespace quelm {
class Registry;
}

namespace quelm::link {

// CheckSdoVersion: whether the payroll installation carries the data objects library this link
// was built for. Passes when the payroll program or the library is not installed; otherwise the
// library's last-write time must be within two hours of the build's and its size exact. When the
// payroll program's App Paths entry has no "Path", the program's own folder is looked in.
bool CheckSdoVersion(const Registry& registry);

}  // namespace quelm::link
