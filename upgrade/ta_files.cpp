#include "upgrade/ta_files.h"

#include "common/checked_save_file.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace quelm::upgrade {

namespace {

constexpr qint64 kBlockSize = 256;

bool fail(QString* failure, const QString& cause) {
    if (failure) {
        *failure = cause;
    }
    return false;
}

}  // namespace

bool FileCopyTo(const QString& source, const QString& target, bool replace, QString* failure) {
    if (!QFileInfo(source).isFile()) {
        return fail(failure, QStringLiteral("%1 is not a file").arg(source));
    }
    if (QFileInfo::exists(target)) {
        if (!replace) {
            return fail(failure, QStringLiteral("%1 exists").arg(target));
        }
        // The save file only replaces a file it may write to; the old copy would have been
        // deleted whatever its permissions.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        return fail(failure, input.errorString());
    }
    // Checked at every write and flushed before it replaces anything: a full disk fails the copy
    // and leaves the old target, instead of a short file that a move would take for the original.
    CheckedSaveFile output(target);
    if (!output.open(QFile::permissions(source))) {
        return fail(failure, output.failure());
    }
    std::array<char, kBlockSize> block{};
    for (;;) {
        const qint64 read = input.read(block.data(), kBlockSize);
        if (read < 0) {
            return fail(failure, input.errorString());  // the unfinished copy is never committed
        }
        if (read == 0) {
            break;
        }
        if (!output.write(QByteArray(block.data(), static_cast<qsizetype>(read)))) {
            return fail(failure, output.failure());
        }
    }
    return output.commit() || fail(failure, output.failure());
}

bool FileMoveTo(const QString& source, const QString& target, bool replace, QString* failure) {
    if (!FileCopyTo(source, target, replace, failure)) {
        return false;
    }
    QFile original(source);
    return original.remove() || fail(failure, original.errorString());
}

}  // namespace quelm::upgrade
