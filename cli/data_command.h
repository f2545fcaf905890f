#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kDataUsage[] = "data check DIR [--exclusive] [--json] [--password-stdin]";

// quelm-payroll data check: the data folder's tables with their fields and record counts, each
// opened shared and read-only, or exclusively as an upgrade opens them; "OK" or "FAILED" with
// the reason per table, exit 1 when any failed. --password-stdin reads the passwords of
// protected tables from standard input, one a line.
int runDataCommand(const QStringList& arguments);

}  // namespace quelm::cli
