#pragma once

#include <QDate>
#include <QString>

namespace quelm::demo {

// Makes the demonstration's Quelm data folder `folder`, the same for the same `today`: the
// groups ("groupdt.db", their names in "groupnm.db"), the payroll system years of the last two
// years and this one ("sysyear.db"), the demonstration staff ("emdetail") and their daily rates
// of the 365 days up to `today` ("dlyrates.db"). The tables are written through the database
// engine, each with its lock file. A folder already there is replaced, once the new one is
// complete. Failures throw quelm::Error or the engine's error.
void makeDemoDataFolder(const QString& folder, const QDate& today);

}  // namespace quelm::demo
