#pragma once

#include <QString>

namespace quelm::db {

// The password of a server login: the first line of the file at `path`. The file must belong to
// the user running the program and be readable by no one else; otherwise, or when it cannot be
// read, an engine error naming the file (never its contents).
QString readServerPassword(const QString& path);

}  // namespace quelm::db
