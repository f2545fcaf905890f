#pragma once

#include "tests/link/run_fixture.h"
#include "tests/support/program_run.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace quelm::link::testing {

QJsonObject jsonOf(const quelm::testing::ProgramRun& run);

// quelm-payroll's pass, history and undo run as a user would, on the company of the settings.
class JournalCommandFixture : public RunTest {
protected:
    // Posts `file` through quelm-payroll; the run must go through.
    void post(const QByteArray& file, const QString& name = QStringLiteral("APAY.TXT"));
    // The runs of the journal newest first, as "2 applied, 1 undone".
    QString runStates();
};

}  // namespace quelm::link::testing
