#pragma once

#include <QString>

// TAFiles: the upgrade's own file copy and move.
namespace quelm::upgrade {

// Copies `source` to `target` in blocks. Fails unless the source is a file, and when the target
// exists while `replace` is off (with it on, an existing target is deleted first and the copy
// fails when it cannot be). A read or write error fails the copy, and a failed copy leaves no
// target behind: the new file is only put in place once every block is written. The target gets
// the source's permissions (so a program stays a program), not its date.
bool FileCopyTo(const QString& source, const QString& target, bool replace);

// Copies, then deletes the source: true only when both succeeded.
bool FileMoveTo(const QString& source, const QString& target, bool replace);

}  // namespace quelm::upgrade
