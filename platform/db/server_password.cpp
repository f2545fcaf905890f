/*
 * Reads a server login's password from the first line of a file, after checking that the path is a
 * regular file owned by the effective user and open to no group or other permission bit; otherwise
 * it throws an engine error naming only the path. Passwords already read are kept in a
 * process-wide map guarded by a mutex. The map is keyed by absolute path and checked against the
 * file's modification time and size, so an unchanged file is read only once.
 */
#include "platform/db/server_password.h"

#include "platform/db/engine_error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <unistd.h>

namespace quelm::db {

namespace {

// Longer than any password a server takes; a longer first line is no password file.
constexpr qint64 kLongestLine = 1024;

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw EngineError(EngineErrorCode::General,
                      QStringLiteral("The password file %1 %2.").arg(path, why));
}

// A file's password as read, known by the file's state, so that each connection does not read
// the file again.
struct ReadPassword {
    QDateTime modified;
    qint64 size = 0;
    QString password;
};

QString readFirstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(path, QStringLiteral("cannot be read"));
    }
    // Asks for a few bytes past the limit, so that an overlong line still counts as too long once
    // its line ending is cut.
    QByteArray line = file.readLine(kLongestLine + 3);
    // Cuts any mix of trailing \n and \r, so a file written with either line ending gives the same
    // password.
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    if (line.size() > kLongestLine) {
        refuse(path, QStringLiteral("has a first line longer than %1 bytes, which is no password")
                         .arg(kLongestLine));
    }
    return QString::fromUtf8(line);
}

}  // namespace

QString readServerPassword(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        refuse(path, QStringLiteral("does not exist or is not a file"));
    }
    // These checks run on every call, before the cached password is used, so a file later made
    // readable to others is refused even if it was read before.
    if (info.ownerId() != ::geteuid()) {
        refuse(path, QStringLiteral("does not belong to the user running the program"));
    }
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (info.permissions() & others) {
        refuse(path, QStringLiteral("may be read or written by other users; make it its owner's "
                                    "alone (chmod 600)"));
    }
    static QMutex mutex;
    static QHash<QString, ReadPassword> known;
    const QMutexLocker lock(&mutex);
    const QString key = info.absoluteFilePath();
    const auto found = known.constFind(key);
    // A changed size or modification time makes the file be read again.
    if (found != known.constEnd() && found->modified == info.lastModified() &&
        found->size == info.size()) {
        return found->password;
    }
    const QString password = readFirstLine(path);
    known.insert(key, {info.lastModified(), info.size(), password});
    return password;
}

}  // namespace quelm::db
