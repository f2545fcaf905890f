#pragma once

#include "cli/doctor_checks.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelm::cli {

// The alias file QUELMDB.INI: none (not set up), readable with its aliases, or failing. Returns
// the aliases' names when it could be read.
std::optional<QStringList> checkAliasFile(QList<DoctorCheck>& checks);

// Qt's MySQL driver, which every alias needs: it must load.
DoctorCheck checkServerDriver();

// The server of one alias: reached, logged into and holding the export's tables, each opened as
// the export opens it.
DoctorCheck checkAliasServer(const QString& alias);

// The Qt platform plugin the windows need (QT_QPA_PLATFORM's, else xcb): it must load.
DoctorCheck checkDisplayPlugin();

}  // namespace quelm::cli
