#include "upgrade/ta_files.h"

#include "common/checked_save_file.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace quelm::upgrade {

namespace {
constexpr qint64 kBlockSize = 256;
}  // namespace

bool FileCopyTo(const QString& source, const QString& target, bool replace) {
    if (!QFileInfo(source).isFile()) {
        return false;
    }
    if (QFileInfo::exists(target)) {
        if (!replace || !QFile::remove(target)) {
            return false;
        }
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Checked at every write and flushed before it replaces anything: a full disk fails the copy
    // instead of leaving a short file that a move would then take for the original.
    CheckedSaveFile output(target);
    if (!output.open()) {
        return false;
    }
    std::array<char, kBlockSize> block{};
    for (;;) {
        const qint64 read = input.read(block.data(), kBlockSize);
        if (read < 0) {
            return false;  // the unfinished copy is never committed
        }
        if (read == 0) {
            break;
        }
        if (!output.write(QByteArray(block.data(), static_cast<qsizetype>(read)))) {
            return false;
        }
    }
    if (!output.commit()) {
        return false;
    }
    QFile::setPermissions(target, QFile::permissions(source));
    return true;
}

bool FileMoveTo(const QString& source, const QString& target, bool replace) {
    return FileCopyTo(source, target, replace) && QFile::remove(source);
}

}  // namespace quelm::upgrade
