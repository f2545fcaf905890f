#pragma once

#include <QByteArray>
#include <QString>

namespace quelm {

// The 8-bit files the system exchanges (the payroll export file, a saved error list) are
// Windows-1252; text is converted at the file boundary. Characters without a Windows-1252 code
// are written as '?'.
QString fromWindows1252(const QByteArray& bytes);
QByteArray toWindows1252(const QString& text);

}  // namespace quelm
