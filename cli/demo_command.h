#pragma once

#include <QStringList>

namespace quelm::cli {

// "demo DIR [--today DD/MM/YYYY|YYYY-MM-DD]" makes a demonstration: a payroll company
// DIR/payroll.mdb, link settings pointing at it (in the registry of QUELM_REGISTRY, which must be
// set), a payroll export file DIR/APAY.TXT with one line the payroll will refuse, and a Quelm data
// folder DIR/quelm whose employees are the company's, with daily rates of the year up to today (or
// the date given). Running it again starts the demonstration afresh.
int runDemoCommand(const QStringList& arguments);

inline constexpr char kDemoUsage[] = "demo DIR [--today DD/MM/YYYY|YYYY-MM-DD]";

}  // namespace quelm::cli
