/*
 * Starts a program with QProcess as a separate process that the upgrade does not wait for.
 */
#include "upgrade/program_starter.h"

#include <QProcess>

namespace quelm::upgrade {

bool DetachedProgramStarter::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

}  // namespace quelm::upgrade
