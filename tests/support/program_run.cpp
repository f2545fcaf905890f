/*
 * Starts programs the build produced through QProcess, optionally behind a wrapper command,
 * feeding them standard input, and collects their outcome. runBuiltProgram waits up to five
 * minutes, kills a program still running, and reports -1 for any run that did not end normally,
 * along with both outputs.
 */
#include "tests/support/program_run.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace quelm::testing {

namespace {
constexpr int kProgramWaitMilliseconds = 300000;
}

void startBuiltProgram(QProcess& process, const QString& name, const QStringList& arguments,
                       const RunOptions& options) {
    // An empty workingFolder leaves QProcess starting the program in the test process's current
    // folder.
    process.setWorkingDirectory(options.workingFolder);
    if (options.environment) {
        process.setProcessEnvironment(*options.environment);
    }
    if (options.startedThrough.isEmpty()) {
        process.start(builtProgram(name), arguments);
    } else {
        // Trace: startedThrough {"setpriv", "--reuid", "1000"} with arguments {"-h"} runs setpriv
        // with --reuid, 1000, the built program's path, then -h.
        process.start(options.startedThrough.first(),
                      options.startedThrough.mid(1) + QStringList{builtProgram(name)} + arguments);
    }
    // Input is written before the channel closes, so the program reads it and then end of file;
    // with keepInputOpen the test can write more later.
    process.write(options.input);
    if (!options.keepInputOpen) {
        process.closeWriteChannel();
    }
}

ProgramRun runBuiltProgram(const QString& name, const QStringList& arguments,
                           const RunOptions& options) {
    QProcess process;
    startBuiltProgram(process, name, arguments, options);
    const bool finished = process.waitForFinished(kProgramWaitMilliseconds);
    EXPECT_TRUE(finished) << name.toStdString() << " still runs";
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    // A crash or a kill gives -1 even though exitCode would still hold a number.
    const bool exited = finished && process.exitStatus() == QProcess::NormalExit;
    return {exited ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

ProgramRun runQuelmPayroll(const QStringList& arguments, const RunOptions& options) {
    return runBuiltProgram(QStringLiteral("quelm-payroll"), arguments, options);
}

QString outputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A timeout here goes unreported, and whatever was printed by then is returned.
    process.waitForFinished(kProgramWaitMilliseconds);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace quelm::testing
