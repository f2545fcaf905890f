/*
 * Writes a file through file_, whose commit puts the written bytes in place and whose
 * cancelWriting drops them. failure_ keeps the text of the first failure. After a failure, write
 * and commit return false at once, so open, write and commit can be chained and the cause read
 * once at the end, as saveFileContents does.
 */
#include "common/checked_save_file.h"

#include "common/shared_file_mode.h"

#include <QFileInfo>

#include <utility>

namespace quelm {

CheckedSaveFile::CheckedSaveFile(const QString& path, QString model)
    : file_(path), model_(std::move(model)) {}

// A message already set by an earlier failure is kept. Cancelling ensures that a later commit
// cannot replace the target.
bool CheckedSaveFile::fail() {
    if (failure_.isEmpty()) {
        failure_ = file_.errorString();
    }
    file_.cancelWriting();
    return false;
}

bool CheckedSaveFile::open(std::optional<QFileDevice::Permissions> permissions) {
    const QString target = file_.fileName();
    // Checked before open, which may create the file. The model passed on is model_ when given,
    // else the target when it already is a regular file, else an empty string.
    const bool replacing = QFileInfo(target).isFile();
    if (!file_.open(QIODevice::WriteOnly)) {
        return fail();
    }
    shareLikeModel(file_.handle(), target,
                   !model_.isEmpty() ? model_
                   : replacing       ? target
                                     : QString());
    if (permissions && !file_.setPermissions(*permissions)) {
        return fail();
    }
    return true;
}

bool CheckedSaveFile::write(const QByteArray& bytes) {
    if (!failure_.isEmpty()) {
        return false;
    }
    // A short write counts as a failure: fail() returns false, so the || gives false either way.
    return file_.write(bytes) == bytes.size() || fail();
}

bool CheckedSaveFile::commit() {
    if (!failure_.isEmpty()) {
        return false;
    }
    // Flushed first, so that a write error still held in file_ shows before commit.
    if (!file_.flush()) {
        return fail();
    }
    return file_.commit() || fail();
}

std::optional<QString> saveFileContents(const QString& path, const QByteArray& bytes,
                                        std::optional<QFileDevice::Permissions> permissions,
                                        const QString& model) {
    CheckedSaveFile file(path, model);
    if (file.open(permissions) && file.write(bytes) && file.commit()) {
        return std::nullopt;
    }
    return file.failure();
}

}  // namespace quelm
