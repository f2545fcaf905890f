#pragma once

#include <QString>

namespace quelm::db {

// The password of a server login: the first line of the file at `path`, at most 1,024 bytes. The
// file must belong to the user running the program and give no access to anyone else (no group
// or other bit); otherwise, or when it cannot be read, an engine error naming the file (never its
// contents). The file is read once while it stays unchanged, however many connections ask.
QString readServerPassword(const QString& path);

}  // namespace quelm::db
