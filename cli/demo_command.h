#pragma once

#include <QStringList>

namespace quelm::cli {

// "demo DIR" makes a demonstration to pass: a payroll company DIR/payroll.mdb, link settings
// pointing at it (in the registry of QUELM_REGISTRY, which must be set) and a payroll export file
// DIR/APAY.TXT with one line the payroll will refuse. Running it again starts the demonstration
// afresh.
int runDemoCommand(const QStringList& arguments);

inline constexpr char kDemoUsage[] = "demo DIR";

}  // namespace quelm::cli
