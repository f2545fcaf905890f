#pragma once

#include <QString>

namespace quelm {
class Registry;
}

namespace quelm::cli {

// A file the command reads, which the file it writes must not replace.
struct ReadFile {
    QString path;  // empty: none
    QString what;  // "the export file being passed"
};

// Refuses with an Error, naming `option` ("--pdf"), a file a command option would replace that
// the system lives on or that saving cannot replace as a plain file: `readFile`; the payroll
// company `database` (DBFile of the link settings), the files kept beside it (its SQLite and
// lock files, its posting journal and that journal's own); the registry's hive files and their
// locks; the ini files of the system's folder; a folder, FIFO or device; a symlink to any of
// these; a place that cannot be written. Called before the command does anything it would have
// to undo, so that a refused name leaves everything as it was.
void checkOutputTarget(const QString& option, const QString& out, const ReadFile& readFile,
                       const QString& database, const Registry& registry);

}  // namespace quelm::cli
