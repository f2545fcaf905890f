#pragma once

#include <QStringList>

namespace quelm::cli {

// "company create STORE --from FILE.json [--force]" makes a payroll company file from the company
// form; "company show STORE [--json]" prints one, in that form with --json.
int runCompanyCommand(const QStringList& arguments);

inline constexpr char kCompanyUsage[] =
    "company create STORE --from FILE.json [--force] | company show STORE [--json]";

}  // namespace quelm::cli
