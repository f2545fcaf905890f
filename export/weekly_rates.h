#pragma once

#include <QtGlobal>

#include <array>

namespace quelm::exporting {

// Seconds per Quelm rate, entry n-1 for rate n.
using RateSeconds = std::array<qint32, 6>;
// A group's ShortFrom: entries 0-4 name (0-based) the rate each short-week step takes hours
// from, below 1 meaning no step; entry 5 (AdjWot) names the rate whose hours count against the
// first limit but keep their own rate, 0 meaning none.
using ShortSources = std::array<qint32, 6>;

// A week's totals put through the group's weekly limits. Method 1 re-bands the week's whole
// total from rate 1 upward; any other method first makes up a short week from the source
// rates, then cascades each rate's excess into the next. Hours beyond the sixth limit are
// dropped. Fails when a source names no rate of the six, or when a sum leaves the 32-bit range.
RateSeconds ApplyWeeklyRates(const RateSeconds& totals, RateSeconds limits,
                             const ShortSources& sources, qint32 method);

// Fails with a clear text when a sum of seconds no longer fits 32 bits.
qint32 checkedSeconds(qint64 seconds);

}  // namespace quelm::exporting
