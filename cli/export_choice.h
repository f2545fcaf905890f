#pragma once

#include <QString>

namespace quelm::cli {

// The pay period kinds by the names the export command takes them under: "weekly", "biweekly",
// "monthly-date", "monthly-lastday", "calendar", "four-weekly": the kinds 0..5; an unknown name is
// an Error.
qint32 payKindNamed(const QString& name);

}  // namespace quelm::cli
