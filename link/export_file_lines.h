#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quelm::link {

// A payroll export file holds one short line per employee and rate: a few megabytes at most.
// A run keeps about 25 bytes for each byte of the file, so the bound keeps it far below 1 GB.
inline constexpr qint64 kMostExportFileBytes = 16 * 1024 * 1024;

// The lines of a payroll export file (Windows-1252), read as a text file: a line ends at CR LF,
// LF or CR; an empty line counts, and so does a last line without a line end. Fails with
// "Cannot open file "%s". <reason>", the reason naming the bound for a larger file.
QStringList readExportFileLines(const QString& path);

}  // namespace quelm::link
