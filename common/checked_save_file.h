#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace quelm {

// Replaces a file through QSaveFile so that a failed write leaves the old file whole. Every write
// is checked and the file flushed before commit(): QSaveFile's own commit() reports success when
// the flush it makes while closing fails (a full disk), and then puts an empty file in place.
// Each step returns false on failure and keeps its cause ("No space left on device").
class CheckedSaveFile {
public:
    // `model`: the file whose group's permissions the file takes (a report takes its company's);
    // empty for the file it replaces, or the folder for a new file.
    explicit CheckedSaveFile(const QString& path, QString model = {});

    // The file takes the group of its folder and the group's permissions of the model;
    // `permissions`, when given, replace those.
    bool open(std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    bool write(const QByteArray& bytes);
    bool commit();

    // The cause of the first failure.
    const QString& failure() const { return failure_; }

private:
    bool fail();

    QSaveFile file_;
    QString model_;
    QString failure_;
};

// The whole file at once; returns the cause of a failure, nullopt when the file was replaced.
std::optional<QString> saveFileContents(
    const QString& path, const QByteArray& bytes,
    std::optional<QFileDevice::Permissions> permissions = std::nullopt, const QString& model = {});

}  // namespace quelm
