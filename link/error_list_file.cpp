#include "link/error_list_file.h"

#include "common/error.h"
#include "common/windows1252.h"

#include <QDir>
#include <QSaveFile>

namespace quelm::link {

void saveErrorList(const QString& path, const QStringList& errors) {
    QByteArray bytes;
    for (const QString& error : errors) {
        bytes.append(toWindows1252(error));
        bytes.append("\r\n");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw Error(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

}  // namespace quelm::link
