#pragma once

#include <QString>
#include <QStringList>

namespace quelm::exporting::testing {

// What a run of the built quelm-payroll left: its exit status and both outputs.
struct CommandResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built quelm-payroll as a script would, in this process's environment.
CommandResult runQuelmPayroll(const QStringList& arguments);

}  // namespace quelm::exporting::testing
