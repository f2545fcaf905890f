// What history, undo and pass print of a file's text (works numbers, refusals naming them, file
// names) is escaped: an export file must not steer the clerk's terminal.

#include "tests/support/company_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace quelm::link::testing {
namespace {

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;

class PrintableOutputTest : public quelm::testing::TempFolderTest {
protected:
    // Installs a company with one employee whose works number holds an escape sequence, paid on
    // reference 10.
    void SetUp() override {
        TempFolderTest::SetUp();
        Registry registry(path("registry"));
        payroll::EmployeeData employee;
        employee.reference = 1;
        employee.worksNumber = QStringLiteral("W\x1b[2J");
        employee.forename = QStringLiteral("Ann");
        employee.surname = QStringLiteral("Lee");
        employee.initials = QStringLiteral("A");
        employee.payments = {{10, 8.5, 9, 1}};
        quelm::testing::installCompanyWithSettings({employee}, path("payroll.mdb"), registry);
    }
};

TEST_F(PrintableOutputTest, AnEscapeFromTheFileIsPrintedEscapedByEveryJournalCommand) {
    // A posted line, a refused one, in a file whose name holds an escape too.
    const QString file = writeFile("PAY\x1b]0;t\x07.TXT", "W\x1b[2J,1,5\r\nX\x1b[31m,1,2\r\n");
    // How the file name must appear in output, with its control characters written as the visible
    // text \x1b and \x07.
    const QString shownFile = path("PAY\\x1b]0;t\\x07.TXT");
    const struct {
        const char* name;
        QStringList arguments;
        QStringList shown;  // on stdout or stderr
    } cases[] = {
        {"pass --dry-run",
         {"pass", file, "--dry-run"},
         {"employee W\\x1b[2J, payment 10", "refused: Unable to Find Employee X\\x1b[31m",
          "nothing stored, " + shownFile}},
        {"pass",
         {"pass", file},
         {"Unable to Find Employee X\\x1b[31m", "1 line posted, 1 refused, " + shownFile}},
        {"history", {"history"}, {"  " + shownFile + "  2 lines"}},
        {"history RUN",
         {"history", "1"},
         {"file " + shownFile, "employee W\\x1b[2J, payment 10",
          "refused: Unable to Find Employee X\\x1b[31m"}},
        {"undo", {"undo"}, {"line 1, employee W\\x1b[2J, payment 10: hours 5 -> 1"}},
    };
    // The cases run in order against the same company and journal: the dry run stores nothing, so
    // pass makes run 1, which history, history 1 and undo then show.
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const ProgramRun run = runQuelmPayroll(given.arguments);
        // An exit code of 0 or 1 is accepted; the point is the output, not the result.
        EXPECT_LE(run.exitCode, 1) << run.err.toStdString();
        // No raw ESC character may reach either stream.
        EXPECT_FALSE(run.out.contains(QChar(0x1b))) << run.out.toStdString();
        EXPECT_FALSE(run.err.contains(QChar(0x1b))) << run.err.toStdString();
        for (const QString& wanted : given.shown) {
            // Each expected text may appear on stdout or stderr.
            EXPECT_TRUE(run.out.contains(wanted) || run.err.contains(wanted))
                << wanted.toStdString() << "\n"
                << run.out.toStdString() << run.err.toStdString();
        }
    }
}

}  // namespace
}  // namespace quelm::link::testing
