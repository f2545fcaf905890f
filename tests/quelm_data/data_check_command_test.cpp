/*
 * Tests the data check command end to end by running the program with data check and the given
 * arguments, capturing its output, its error text and its exit code. The fixture folder holds the
 * year table and an abscodes table with one integer field and one record. In these tests, exit
 * code 0 means every table passed, 1 means a table failed, and 2 means the folder or the command
 * line was wrong.
 */
#include "tests/platform/db/data_folder_fixture.h"
#include "tests/support/program_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quelm::db {
namespace {

// quelm-payroll data check, run as a script would run it.
class DataCheckCommandTest : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        makeYearTable();
        makeTable(QStringLiteral("abscodes"),
                  {{{QStringLiteral("CodeNo"), FieldType::Integer}}, {}, {}}, {{16}});
    }

    // Each call replaces output and errors with this run's text; input, when given, is fed to the
    // program's standard input.
    int run(const QStringList& arguments, const QByteArray& input = {}) {
        const quelm::testing::ProgramRun result = quelm::testing::runQuelmPayroll(
            QStringList{QStringLiteral("data")} + arguments, {.input = input});
        output = result.out;
        errors = result.err;
        return result.exitCode;
    }

    QString output;
    QString errors;
};

TEST_F(DataCheckCommandTest, ListsTheTablesWithTheirFieldsAndRecords) {
    EXPECT_EQ(run({QStringLiteral("check"), folder()}), 0) << errors.toStdString();
    // One line per table with its status and record count, then one indented line per field with
    // its type.
    EXPECT_EQ(output, QStringLiteral("abscodes.db: OK, 1 record\n"
                                     "  CodeNo INTEGER\n"
                                     "sysyear.db: OK, 2 records\n"
                                     "  Year INTEGER\n"
                                     "  StartDate DATE\n"));
}

TEST_F(DataCheckCommandTest, AnExclusiveCheckFailsForATableAnotherProgramHasOpen) {
    // held keeps sysyear open, as another program would, for the rest of the test.
    testing::HeldTable held(folder(), QStringLiteral("sysyear"), QStringLiteral("open"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    // Without --exclusive, the held table does not fail the check.
    EXPECT_EQ(run({QStringLiteral("check"), folder()}), 0);
    EXPECT_EQ(run({QStringLiteral("check"), folder(), QStringLiteral("--exclusive"),
                   QStringLiteral("--json")}),
              1);
    // The JSON lists tables in the same order as the text output, so index 0 is abscodes and index
    // 1 is sysyear.
    const QJsonObject report = QJsonDocument::fromJson(output.toUtf8()).object();
    EXPECT_TRUE(report.value(QStringLiteral("exclusive")).toBool());
    const QJsonArray tables = report.value(QStringLiteral("tables")).toArray();
    ASSERT_EQ(tables.size(), 2);
    const QJsonObject abscodes = tables.at(0).toObject();
    EXPECT_EQ(abscodes.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    EXPECT_EQ(abscodes.value(QStringLiteral("records")).toInt(), 1);
    EXPECT_EQ(abscodes.value(QStringLiteral("fields"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("type")),
              QStringLiteral("INTEGER"));
    const QJsonObject sysyear = tables.at(1).toObject();
    EXPECT_EQ(sysyear.value(QStringLiteral("name")).toString(), QStringLiteral("sysyear.db"));
    EXPECT_EQ(sysyear.value(QStringLiteral("status")).toString(), QStringLiteral("FAILED"));
    EXPECT_TRUE(sysyear.value(QStringLiteral("reason"))
                    .toString()
                    .contains(QLatin1String("open in another program")));
}

TEST_F(DataCheckCommandTest, ProtectedTablesNeedTheirPasswordOnStandardInput) {
    protectTable(path(QStringLiteral("data/abscodes.db")), QStringLiteral("pass word"),
                 quelm::testing::kTestHashIterations);
    // Without a password, the protected table fails and the run exits with 1.
    EXPECT_EQ(run({QStringLiteral("check"), folder()}), 1);
    EXPECT_TRUE(output.startsWith(QLatin1String("abscodes.db: FAILED: ")));
    // The input holds a wrong line before the right one, and the check is still expected to pass.
    EXPECT_EQ(run({QStringLiteral("check"), folder(), QStringLiteral("--password-stdin")},
                  "other\npass word\n"),
              0)
        << output.toStdString();
}

TEST_F(DataCheckCommandTest, AMissingFolderOrAWrongCommandLineStops) {
    // A missing folder stops with an error line; a missing folder argument, an unknown option and
    // an unknown subcommand are command-line errors, and the usage text is checked after the
    // unknown option.
    EXPECT_EQ(run({QStringLiteral("check"), path(QStringLiteral("missing"))}), 2);
    EXPECT_TRUE(errors.startsWith(QLatin1String("error: ")));
    EXPECT_EQ(run({QStringLiteral("check")}), 2);
    EXPECT_EQ(run({QStringLiteral("check"), folder(), QStringLiteral("--fast")}), 2);
    EXPECT_TRUE(errors.contains(QLatin1String("usage: quelm-payroll data check DIR")));
    EXPECT_EQ(run({QStringLiteral("repair"), folder()}), 2);
}

}  // namespace
}  // namespace quelm::db
