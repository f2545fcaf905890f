#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kDataUsage[] =
    "data check DIR [--exclusive] [--json] [--password-stdin]\n"
    "  data copy --from DIR|ALIAS --to ALIAS|DIR [--replace] [--json]\n"
    "                 [--password-stdin]";

// quelm-payroll data check: the data folder's tables with their fields and record counts, each
// opened shared and read-only, or exclusively as an upgrade opens them; "OK" or "FAILED" with
// the reason per table, exit 1 when any failed. --password-stdin reads the passwords of
// protected tables from standard input, one a line.
// quelm-payroll data copy: every table of a data folder or server database (an alias of
// QUELMDB.INI) into another, with its indexes, its rows in batches (progress on stderr), and its
// row count and checksum compared; a target table that holds rows is refused without --replace.
// --password-stdin as for check. Exit 0 when every table was copied, 2 when the copy stopped (on
// a server nothing of it stays; in a folder the tables copied before stay).
int runDataCommand(const QStringList& arguments);

}  // namespace quelm::cli
