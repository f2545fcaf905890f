#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quelm::upgrade {

// The file's last-write date; none when the file is missing.
std::optional<QDateTime> noteDate(const QString& path);

// Gives the file the noted date; does nothing when the file is missing, when there is no date, or
// when the file has that date already.
void giveDate(const QString& path, const std::optional<QDateTime>& date);

}  // namespace quelm::upgrade
