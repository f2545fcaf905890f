/*
 * Maps the pay period kind names the export command takes to kind numbers. A name's place in the
 * name table is its kind, so "weekly" is 0 and "four-weekly" is 5.
 */
#include "cli/export_choice.h"

#include "common/error.h"

#include <array>

namespace quelm::cli {

namespace {

constexpr std::array<const char*, 6> kKindNames{"weekly",          "biweekly", "monthly-date",
                                                "monthly-lastday", "calendar", "four-weekly"};

}  // namespace

qint32 payKindNamed(const QString& name) {
    for (std::size_t kind = 0; kind < kKindNames.size(); ++kind) {
        if (name == QLatin1String(kKindNames[kind])) {
            return static_cast<qint32>(kind);
        }
    }
    // The match is exact and case-sensitive, so "Weekly" or " weekly" is refused here.
    throw Error(QStringLiteral("'%1' is not a pay period kind (weekly, biweekly, monthly-date, "
                               "monthly-lastday, calendar, four-weekly)")
                    .arg(name));
}

}  // namespace quelm::cli
