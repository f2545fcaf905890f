#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kSettingsUsage[] =
    "settings show [--json]\n"
    "  settings set [--user U] [--password-stdin] [--add-db PATH] [--remove-db PATH]\n"
    "               [--use-db PATH] [--debug on|off] [--company-pay on|off]\n"
    "               [--default-rates on|off] [--data DIR|ALIAS]";

// quelm-payroll settings show|set: the link settings as a run reads them, and the setup
// dialog's save driven from options.
int runSettingsCommand(const QStringList& arguments);

}  // namespace quelm::cli
