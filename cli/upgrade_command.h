#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kUpgradeUsage[] = "upgrade SWITCH UPGRADE_FOLDER";

// quelm-payroll upgrade: the upgrade program's run without its window. Boxes are lines on stderr
// and a box with a choice takes the next answer of QUELM_ANSWERS. Exit 0 when no error box was
// shown, 2 otherwise.
int runUpgradeCommand(const QStringList& arguments);

}  // namespace quelm::cli
