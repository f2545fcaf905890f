#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

namespace quelm::testing {

// How a test starts a program: what it reads on standard input (closed after it), the folder it
// starts in (the test's own when empty) and its environment (the test's own when unset). Each
// member has its initializer so that a test names only the ones it sets ({.input = "..."}).
struct RunOptions {
    QByteArray input{};
    QString workingFolder{};
    std::optional<QProcessEnvironment> environment{};
    // A program that starts the built one, followed by its own arguments ("setpriv", "--reuid",
    // ...): the built program's path and arguments come after them.
    QStringList startedThrough{};
    // Standard input stays open after `input`, for the test to answer the program later.
    bool keepInputOpen = false;
};

// What a run left: its exit status (-1 when it did not exit by itself) and both outputs.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts a program built by this project, as a user would start it, and leaves it running.
void startBuiltProgram(QProcess& process, const QString& name, const QStringList& arguments,
                       const RunOptions& options = {});

// Runs a program built by this project to its end.
ProgramRun runBuiltProgram(const QString& name, const QStringList& arguments,
                           const RunOptions& options = {});

// Runs the built quelm-payroll to its end, as a script would.
ProgramRun runQuelmPayroll(const QStringList& arguments, const RunOptions& options = {});

// What a system tool prints on standard output (a PDF's text by pdftotext, its facts by pdfinfo).
QString outputOf(const QString& program, const QStringList& arguments);

}  // namespace quelm::testing
