/*
 * Starts the built quelm-payroll with the given arguments, allows it sixty seconds, and returns
 * its exit code and both outputs decoded as UTF-8.
 */
#include "tests/export/command_run.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace quelm::exporting::testing {

CommandResult runQuelmPayroll(const QStringList& arguments) {
    QProcess process;
    process.start(quelm::testing::builtProgram(QStringLiteral("quelm-payroll")), arguments);
    // A timeout records a test failure but still returns what the process left.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace quelm::exporting::testing
