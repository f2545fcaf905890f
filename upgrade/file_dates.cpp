/*
 * noteDate records a file's last-write date and giveDate sets it on a file, so a copy can carry
 * its source's date; a missing file gives no date and is left alone.
 */
#include "upgrade/file_dates.h"

#include <QFile>
#include <QFileInfo>

namespace quelm::upgrade {

std::optional<QDateTime> noteDate(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return std::nullopt;
    }
    return info.lastModified();
}

void giveDate(const QString& path, const std::optional<QDateTime>& date) {
    if (!date || noteDate(path) == date) {
        return;
    }
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadWrite)) {
        file.setFileTime(*date, QFileDevice::FileModificationTime);
    }
}

}  // namespace quelm::upgrade
