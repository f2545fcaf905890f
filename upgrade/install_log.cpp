#include "upgrade/install_log.h"

#include "common/windows1252.h"
#include "platform/profile/profile_text.h"

#include <QFile>
#include <QSaveFile>

namespace quelm::upgrade {

void InstallLog::restart() {
    if (!path_.isEmpty()) {
        QFile::remove(path_);
    }
}

void InstallLog::write(const QString& section, const QString& key, const QString& value) {
    if (path_.isEmpty()) {
        return;
    }
    profile::ProfileText text;
    QFile existing(path_);
    if (existing.open(QIODevice::ReadOnly)) {
        text = profile::ProfileText::parse(fromWindows1252(existing.readAll()));
    }
    text.setValue(section, key, value);
    const QByteArray bytes = toWindows1252(text.format());
    QSaveFile output(path_);
    if (output.open(QIODevice::WriteOnly) && output.write(bytes) == bytes.size()) {
        output.commit();
    }
}

}  // namespace quelm::upgrade
