#pragma once

#include <QString>
#include <QStringList>

namespace quelm::link {

// The lines of a payroll export file (Windows-1252), read as a text file: a line ends at CR LF,
// LF or CR; an empty line counts, and so does a last line without a line end. Fails with
// "Cannot open file "%s". <reason>".
QStringList readExportFileLines(const QString& path);

}  // namespace quelm::link
