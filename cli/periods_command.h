#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kPeriodsUsage[] =
    "periods --data DIR|ALIAS [--group N] [--year Y | --date DD/MM/YYYY|YYYY-MM-DD] [--json]";

// quelm-payroll periods: a group's pay year and the dates of its periods, as the export dialog
// works them out. The group defaults to the first of the group detail table; the date to
// 14 June of the year, which is how the dialog picks the pay year of a payroll system year. A
// --date marks the period that holds it. A Monthly (LastDay) group whose day is no weekday is an
// error.
int runPeriodsCommand(const QStringList& arguments);

}  // namespace quelm::cli
