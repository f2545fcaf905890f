#include "upgrade/install_log.h"

#include "common/checked_save_file.h"
#include "common/windows1252.h"
#include "platform/profile/profile_text.h"

#include <QFile>

namespace quelm::upgrade {

void InstallLog::restart() const {
    if (!path_.isEmpty()) {
        QFile::remove(path_);
    }
}

void InstallLog::write(const QString& section, const QString& key, const QString& value) const {
    if (path_.isEmpty()) {
        return;
    }
    profile::ProfileText text;
    QFile existing(path_);
    if (existing.open(QIODevice::ReadOnly)) {
        text = profile::ProfileText::parse(fromWindows1252(existing.readAll()));
    }
    text.setValue(section, key, value);
    // A log that cannot be written does not stop the upgrade, but never replaces the old one
    // with a short file.
    static_cast<void>(saveFileContents(path_, toWindows1252(text.format())));
}

}  // namespace quelm::upgrade
