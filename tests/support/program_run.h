#pragma once

#include <QString>
#include <QStringList>

namespace quelm::testing {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program built by this project to its end, as a user would start it, with this test's
// environment.
ProgramRun runBuiltProgram(const QString& name, const QStringList& arguments);

}  // namespace quelm::testing
