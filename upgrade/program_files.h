#pragma once

namespace quelm::upgrade {

struct PreparedRun;
struct UpgradeSeams;

// Copies the release's programs, help files and libraries from the upgrade folder into the
// program folder, the installer's own files apart. False when the upgrade folder is gone.
bool copyProgramFiles(const PreparedRun& run, const UpgradeSeams& seams);

// An upgrade of the program files alone: copies them, then empties the upgrade folder.
void upgradeProgramFiles(const PreparedRun& run, const UpgradeSeams& seams);

}  // namespace quelm::upgrade
