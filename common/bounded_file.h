#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quelm {

// The whole of a regular file of at most `mostBytes`. A special file (a device, a FIFO, a folder)
// is refused before it is opened, so that it can neither block nor grow without end. nullopt with
// `failure` set ("it is not a regular file", "it is larger than 67108864 bytes", the system's
// text) when it cannot be read.
std::optional<QByteArray> readBoundedFile(const QString& path, qint64 mostBytes, QString& failure);

}  // namespace quelm
