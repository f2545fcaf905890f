#pragma once

#include <QString>
#include <QStringList>

namespace quelm::link {

// Saves an error list as the error list window does: a Windows-1252 text file with one line per
// error, each ended by CR LF, replacing any file of that name in one step. Fails with
// "Cannot create file "%s". <reason>".
void saveErrorList(const QString& path, const QStringList& errors);

}  // namespace quelm::link
