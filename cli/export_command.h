#pragma once

#include <QStringList>

namespace quelm::cli {

// "export" runs the export engine without windows: the groups' hours over the dates into the
// payroll export file. --data is the data folder, or an alias of the alias file QUELMDB.INI,
// whose tables are on a database server (the file then defaults to the current folder). The period
// and groups are chosen as the export dialog chooses them (year, kind, month day and period number,
// each defaulting to what the dialog shows at start, and the groups it ticks); --date (a day, or
// "today") takes the period holding that day in its pay year instead of the year and number; --from
// and --to replace the period's dates as the dialog's specified dates do, and given alone export
// every group of the table. A group number not in the table is refused before anything else is
// read. The company identifier and the output directory default to the export dialog's settings in
// QUELM.INI, the rate mapping comes from quelm.ini; nothing is written to them. Prints the file's
// path, the period and its dates, the groups, and the employees, records and hours written, then,
// unless --no-link or "RemoteSage" (which is said), passes the file to the link as "pass" does.
// Exit 0 written (and all posted), 1 posted with refused lines, 2 failed or stopped.
int runExportCommand(const QStringList& arguments);

inline constexpr char kExportUsage[] =
    "export --data DIR|ALIAS [--year Y] [--kind "
    "weekly|biweekly|monthly-date|monthly-lastday|calendar|four-weekly] [--day D] [--period N] "
    "[--date DD/MM/YYYY|YYYY-MM-DD|today] "
    "[--from DD/MM/YYYY|YYYY-MM-DD --to DD/MM/YYYY|YYYY-MM-DD] [--groups 1,4,12] [--company C] "
    "[--out DIR] [--no-link] [--save-errors OUT] [--json]";

}  // namespace quelm::cli
