/*
 * Helpers for the journal-command tests: post writes a file and runs quelm-payroll pass on it with
 * --yes, and runStates reads the history back as JSON to list each run's number and state.
 */
#include "tests/link/journal_command_fixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace quelm::link::testing {

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;

// Parses the program's stdout; output that is not a JSON object yields an empty object.
QJsonObject jsonOf(const ProgramRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

void JournalCommandFixture::post(const QByteArray& file, const QString& name) {
    const ProgramRun result = runQuelmPayroll({"pass", writeFile(name, file), "--yes"});
    // Exit code 1 also passes, since the program returns it when it refused some lines.
    ASSERT_LE(result.exitCode, 1) << result.err.toStdString();
}

QString JournalCommandFixture::runStates() {
    QStringList states;
    // Kept in the order history lists the runs, so run 2 applied over run 1 undone gives "2
    // applied, 1 undone".
    const QJsonArray runs = jsonOf(runQuelmPayroll({"history", "--json"}))["runs"].toArray();
    for (const QJsonValue& recorded : runs) {
        states.append(QString::number(recorded["run"].toInteger()) + ' ' +
                      recorded["state"].toString());
    }
    return states.join(", ");
}

}  // namespace quelm::link::testing
