#pragma once

#include <QString>

// TAFiles: the upgrade's own file copy and move.
namespace quelm::upgrade {

// Copies `source` to `target` in blocks. Fails unless the source is a file, and when the target
// exists while `replace` is off. A read or write error at any byte fails the copy, and a failed
// copy leaves the target as it was (an existing one whole, a missing one missing): the new file
// only takes the target's place once every block is written. A read-only target is replaced as
// any other. The target gets the source's permissions (so a program stays a program), not its
// date. `failure`, when given, receives the cause of a failure.
bool FileCopyTo(const QString& source, const QString& target, bool replace,
                QString* failure = nullptr);

// Copies, then deletes the source: true only when both succeeded.
bool FileMoveTo(const QString& source, const QString& target, bool replace,
                QString* failure = nullptr);

}  // namespace quelm::upgrade
