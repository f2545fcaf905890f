#pragma once

namespace quelm::upgrade {

struct PreparedRun;
struct UpgradeSeams;

// A full upgrade: moves the data folder's files into its backup "tmp", copies the programs,
// moves the release's files into the data folder and starts the data updater on them. Whatever
// step fails puts the old files back, so that the data folder is again the one before the run.
void swapDataFiles(const PreparedRun& run, const UpgradeSeams& seams);

}  // namespace quelm::upgrade
