#include "common/bounded_file.h"

#include <QFile>
#include <QFileInfo>

namespace quelm {

std::optional<QByteArray> readBoundedFile(const QString& path, qint64 mostBytes, QString& failure) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        failure = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        failure = input.errorString();
        return std::nullopt;
    }
    // One byte more than allowed tells a file that grew since it was looked at.
    QByteArray bytes = input.read(mostBytes + 1);
    if (bytes.size() > mostBytes) {
        failure = QStringLiteral("it is larger than %1 bytes").arg(mostBytes);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace quelm
