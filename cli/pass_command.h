#pragma once

#include <QStringList>

namespace quelm::cli {

// "pass FILE [--save-errors OUT] [--json]" posts a payroll export file as the link does, without
// windows (see runPass).
int runPassCommand(const QStringList& arguments);

inline constexpr char kPassUsage[] = "pass FILE [--dry-run] [--yes] [--save-errors OUT] [--json]";

}  // namespace quelm::cli
