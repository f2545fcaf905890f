#pragma once

#include <QDateTime>
#include <QStringList>

namespace quelm {
class Registry;
}

namespace quelm::trimbo {

// Test SDO: whether the payroll installation carries the data objects library the link is built
// for, as log lines ending in the verdict. Unlike the run's check, a missing payroll program or
// library is a wrong installation here. An App Paths entry without "Path" is looked in beside the
// program, as the run's check does.
QStringList testSdo(const Registry& registry);

// A last-write time in the packed 32-bit form of file dates: years since 1980, month, day, hour,
// minute and seconds halved, from the top bits down.
quint32 packedFileDate(const QDateTime& when);

}  // namespace quelm::trimbo
