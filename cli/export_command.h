#pragma once

#include <QStringList>

namespace quelm::cli {

// "export --data DIR --from DD/MM/YYYY --to DD/MM/YYYY [--groups 1,4,12] [--company C]
// [--out DIR] [--no-link] [--json]" runs the export engine without windows: the groups' hours
// over the dates into the payroll export file. The company identifier and the output directory
// default to the export dialog's settings in QUELM.INI, the rate mapping comes from quelm.ini.
// Prints the file's path and the numbers of employees and records; exit 0 written, 2 failed.
int runExportCommand(const QStringList& arguments);

inline constexpr char kExportUsage[] =
    "export --data DIR --from DD/MM/YYYY --to DD/MM/YYYY [--groups 1,4,12] [--company C] "
    "[--out DIR] [--no-link] [--json]";

}  // namespace quelm::cli
