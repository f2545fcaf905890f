#pragma once

#include <QString>

namespace quelm {

// Makes what was written to the file at `path`, or a rename in the folder at `path`, survive a
// crash of the machine. False when the file could not be opened or synced.
bool syncToDisk(const QString& path);

}  // namespace quelm
