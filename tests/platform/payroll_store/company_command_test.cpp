/*
 * Runs the program's company subcommand as a separate process in a temporary folder and checks its
 * exit code, stdout and stderr. Create builds a store from a JSON form, and show prints it as text
 * or as JSON. Refusals exit with 2 and a one-line error. The checks after each failure confirm
 * that it leaves no file behind, not even a hidden temporary.
 */
#include "tests/platform/payroll_store/store_fixture.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quelm::payroll::testing {
namespace {

using quelm::testing::ProgramRun;

class CompanyCommandTest : public quelm::testing::TempFolderTest {
protected:
    // Prepends "company" and runs in the temporary folder, so relative names such as payroll.mdb
    // resolve there.
    ProgramRun run(const QStringList& arguments) const {
        return quelm::testing::runQuelmPayroll(QStringList{QStringLiteral("company")} + arguments,
                                               {.workingFolder = root()});
    }

    // Hidden is included so that dot-named temporaries left by a failed create would show up in
    // the list.
    QStringList files() const { return QDir(root()).entryList(QDir::Files | QDir::Hidden); }
};

// References 1, 5, 3 are out of order, works number 123 repeats, one employee has no payments, and
// one has empty forename and initials; none of these may stop create.
constexpr char kCompany[] = R"({
  "users": [{"name": "MANAGER", "password": "pw1"}, {"name": "PAYROLL", "password": "pw2"}],
  "employees": [
    {"reference": 1, "works_number": "123", "forename": "Ann", "surname": "Lee", "initials": "A",
     "payments": [{"reference": 101, "default_rate": 12.5, "rate": 12.5, "hours": 0},
                  {"reference": 102, "default_rate": 18.75, "rate": 20, "hours": 3.5}]},
    {"reference": 5, "works_number": "A-7", "forename": "Björn", "surname": "O'Neil",
     "initials": "BO", "payments": []},
    {"reference": 3, "works_number": "123", "forename": "", "surname": "Ng", "initials": "",
     "payments": [{"reference": 1, "default_rate": 0, "rate": 7.25, "hours": 37.5}]}
  ]
})";

TEST_F(CompanyCommandTest, CreateThenShowRoundTripsTheCompany) {
    writeFile(QStringLiteral("company.json"), kCompany);
    const ProgramRun created = run({QStringLiteral("create"), QStringLiteral("payroll.mdb"),
                                    QStringLiteral("--from"), QStringLiteral("company.json")});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // The counts come from the form: 3 employees and 2 users. The new store is owner-only until
    // its mode is changed.
    EXPECT_EQ(created.out, QLatin1String("company: created payroll.mdb with 3 employees and 2 "
                                         "users; only its owner may open it: chmod 660 shares "
                                         "it with its group\n"));

    const ProgramRun shown =
        run({QStringLiteral("show"), QStringLiteral("payroll.mdb"), QStringLiteral("--json")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    QJsonDocument expected = QJsonDocument::fromJson(kCompany);
    QJsonObject company = expected.object();
    // Show lists users by name only, so the expected JSON is the form with passwords dropped.
    // Comparing parsed documents ignores spacing and key order, but arrays compare in order, so
    // employees must come back as 1, 5, 3.
    company[QStringLiteral("users")] =
        QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("MANAGER")}},
                   QJsonObject{{QStringLiteral("name"), QStringLiteral("PAYROLL")}}};
    EXPECT_EQ(QJsonDocument::fromJson(shown.out.toUtf8()), QJsonDocument(company));
    // Also checks that no password text slips into the output in another form.
    EXPECT_FALSE(shown.out.contains("pw1"));
}

TEST_F(CompanyCommandTest, AnExistingStoreIsReplacedOnlyWithForce) {
    writeFile(QStringLiteral("company.json"), kCompany);
    const QStringList create = {QStringLiteral("create"), QStringLiteral("payroll.mdb"),
                                QStringLiteral("--from"), QStringLiteral("company.json")};
    ASSERT_EQ(run(create).exitCode, 0);
    // A repeat of the same create is refused with exit code 2; only the --force form below
    // succeeds.
    const ProgramRun refused = run(create);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              QStringLiteral("error: payroll.mdb already exists; add --force to replace it\n"));
    EXPECT_EQ(run(create + QStringList{QStringLiteral("--force")}).exitCode, 0);
}

TEST_F(CompanyCommandTest, AFaultyFormIsNamedAndLeavesNoFile) {
    QByteArray faulty = kCompany;
    // This matches only the third employee, since the other references are 1, 5, 101 and 102, so
    // the form now repeats reference 1.
    faulty.replace("\"reference\": 3,", "\"reference\": 1,");
    writeFile(QStringLiteral("company.json"), faulty);
    const ProgramRun refused = run({QStringLiteral("create"), QStringLiteral("payroll.mdb"),
                                    QStringLiteral("--from"), QStringLiteral("company.json")});
    EXPECT_EQ(refused.exitCode, 2);
    // The error names the form, the path of the bad field, and the earlier employee holding the
    // same reference.
    EXPECT_EQ(refused.err, QStringLiteral("error: company.json: employees[2].reference: 1 is "
                                          "already the reference of employees[0]\n"));
    // No store and no temporary is left, only the input form.
    EXPECT_EQ(files(), QStringList{QStringLiteral("company.json")});
}

TEST_F(CompanyCommandTest, ShowNamesWhatItCannotRead) {
    writeFile(QStringLiteral("company.json"), kCompany);
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{QStringLiteral("show"), QStringLiteral("missing.mdb")},
         QStringLiteral("error: The payroll company missing.mdb does not exist\n")},
        {{QStringLiteral("show"), QStringLiteral("company.json"), QStringLiteral("--json")},
         QStringLiteral("error: company.json is not a payroll company file\n")},
        {{QStringLiteral("create"), QStringLiteral("x.mdb"), QStringLiteral("--from"),
          QStringLiteral("none.json")},
         QStringLiteral("error: Cannot read none.json: No such file or directory\n")},
        // Neither read without end nor waited on.
        {{QStringLiteral("create"), QStringLiteral("x.mdb"), QStringLiteral("--from"),
          QStringLiteral("/dev/zero")},
         QStringLiteral("error: Cannot read /dev/zero: it is not a regular file\n")},
    };
    // SCOPED_TRACE labels any failure with the command line that caused it.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments.join(' ').toStdString());
        const ProgramRun refused = run(test.arguments);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.err, test.error);
    }
    // None of the refused commands created x.mdb or anything else.
    EXPECT_EQ(files(), QStringList{QStringLiteral("company.json")});
}

TEST_F(CompanyCommandTest, ShowPrintsControlCharactersEscapedAndNumbersInFull) {
    // The names hold a bell, an escape sequence and a C1 control character, and the numbers need
    // more than six significant digits or an exponent.
    writeFile(QStringLiteral("company.json"),
              R"({"users": [{"name": "M\u0007", "password": ""}], "employees": [
                  {"reference": 1, "works_number": "A\u001b[31m", "forename": "Ann",
                   "surname": "Lee", "initials": "A\u009b", "payments": [{"reference": 101,
                   "default_rate": 12.3456789, "rate": 1e-7, "hours": 1234567.25}]}]})");
    // An empty password must still be accepted by create.
    ASSERT_EQ(run({QStringLiteral("create"), QStringLiteral("payroll.mdb"),
                   QStringLiteral("--from"), QStringLiteral("company.json")})
                  .exitCode,
              0);
    const ProgramRun shown = run({QStringLiteral("show"), QStringLiteral("payroll.mdb")});
    EXPECT_EQ(shown.exitCode, 0);
    // Control characters are printed as \xNN, one escape per character code. Numbers keep every
    // digit, 1e-7 prints as 1e-07, and payment lines are numbered from 0.
    EXPECT_EQ(shown.out,
              "users: M\\x07\n"
              "employee 1, works number A\\x1b[31m: Ann Lee (A\\x9b)\n"
              "  line 0: payment 101, default rate 12.3456789, rate 1e-07, hours "
              "1234567.25\n");
}

}  // namespace
}  // namespace quelm::payroll::testing
