#include "tests/support/program_run.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace quelm::testing {

namespace {
constexpr int kProgramWaitMilliseconds = 300000;
}

ProgramRun runBuiltProgram(const QString& name, const QStringList& arguments) {
    QProcess process;
    process.start(builtProgram(name), arguments);
    EXPECT_TRUE(process.waitForFinished(kProgramWaitMilliseconds)) << name.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace quelm::testing
