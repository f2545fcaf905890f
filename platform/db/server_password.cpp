#include "platform/db/server_password.h"

#include "platform/db/engine_error.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace quelm::db {

namespace {

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw EngineError(EngineErrorCode::General,
                      QStringLiteral("The password file %1 %2.").arg(path, why));
}

}  // namespace

QString readServerPassword(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        refuse(path, QStringLiteral("does not exist or is not a file"));
    }
    if (info.ownerId() != ::geteuid()) {
        refuse(path, QStringLiteral("does not belong to the user running the program"));
    }
    if (info.permissions() & (QFile::ReadGroup | QFile::ReadOther)) {
        refuse(path, QStringLiteral("is readable by other users; make it readable by its owner "
                                    "alone (chmod 600)"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(path, QStringLiteral("cannot be read"));
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromUtf8(line);
}

}  // namespace quelm::db
