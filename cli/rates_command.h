#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kRatesUsage[] =
    "rates show [--json]\n"
    "  rates set [--rate N=CODE ...] [--zero-hours on|off]";

// quelm-payroll rates show|set: the payroll rate code of each Quelm rate and whether rates
// without hours are exported, read and written as the "Sage Rates" dialog does (codes cut to
// 2 characters).
int runRatesCommand(const QStringList& arguments);

}  // namespace quelm::cli
