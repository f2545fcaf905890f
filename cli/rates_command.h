#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kRatesUsage[] =
    "rates show [--json]\n"
    "  rates set [--rate N=CODE ...] [--zero-hours on|off]";

// quelm-payroll rates show|set: the payroll rate code of each Quelm rate and whether rates
// without hours are exported, read and written as the "Sage Rates" dialog does. `set` takes only
// codes the link reads as rate numbers (1 or 2 digits), checks every option before it writes,
// then writes all keys at once; `show` marks a stored code that is not such a number.
int runRatesCommand(const QStringList& arguments);

}  // namespace quelm::cli
