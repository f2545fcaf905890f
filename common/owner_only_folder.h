#pragma once

#include <QString>

#include <optional>

namespace quelm {

// Makes `folder` and its missing parents, each new one open to its owner only whatever the umask:
// they hold settings with the payroll password. A folder right below the file system's root is
// never made: a path lands there when HOME is not set. Folders already there are left as they
// are. Returns the cause of a failure, naming the folder; nullopt when the folder is there.
std::optional<QString> makeOwnerOnlyFolder(const QString& folder);

}  // namespace quelm
