#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <utility>

namespace quelm::demo::testing {
namespace {

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;
using Hours = std::map<std::pair<QString, QString>, double>;

// The road the demo script shows a newcomer, run as the script runs it: the demonstration, an
// export of group 1's week up to the demonstration's today, and the pass into the payroll.
class DemoRoadTest : public quelm::testing::TempFolderTest {
protected:
    // Hours by works number and payment reference, of the lines that hold any.
    Hours companyHours() {
        const ProgramRun shown =
            runQuelmPayroll({QStringLiteral("company"), QStringLiteral("show"),
                             path(QStringLiteral("demo/payroll.mdb")), QStringLiteral("--json")});
        EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        Hours hours;
        const QJsonArray employees = QJsonDocument::fromJson(shown.out.toUtf8())
                                         .object()
                                         .value(QStringLiteral("employees"))
                                         .toArray();
        for (const QJsonValue& employee : employees) {
            for (const QJsonValue& line :
                 employee.toObject().value(QStringLiteral("payments")).toArray()) {
                const double value = line.toObject().value(QStringLiteral("hours")).toDouble();
                if (value != 0) {
                    hours[{employee.toObject().value(QStringLiteral("works_number")).toString(),
                           QString::number(
                               line.toObject().value(QStringLiteral("reference")).toInt())}] =
                        value;
                }
            }
        }
        return hours;
    }
};

TEST_F(DemoRoadTest, TheExportedWeekArrivesInThePayrollExactly) {
    const ProgramRun made =
        runQuelmPayroll({QStringLiteral("demo"), path(QStringLiteral("demo")),
                         QStringLiteral("--today"), QStringLiteral("2026-12-13")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(QStringLiteral("Quelm data folder: ") +
                                  path(QStringLiteral("demo/quelm"))));
    EXPECT_EQ(companyHours(), Hours());

    const ProgramRun exported = runQuelmPayroll(
        {QStringLiteral("export"), QStringLiteral("--data"), path(QStringLiteral("demo/quelm")),
         QStringLiteral("--groups"), QStringLiteral("1"), QStringLiteral("--from"),
         QStringLiteral("07/12/2026"), QStringLiteral("--to"), QStringLiteral("13/12/2026"),
         QStringLiteral("--company"), QStringLiteral("Q"), QStringLiteral("--out"),
         path(QStringLiteral("demo")), QStringLiteral("--no-link")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QString file = path(QStringLiteral("demo/QPAY.TXT"));
    Hours fileHours;
    for (const QByteArray& line : readFile(file).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 3) {
            fileHours[{QString::fromLatin1(fields.at(0)), QString::fromLatin1(fields.at(1))}] =
                fields.at(2).toDouble();
        }
    }
    EXPECT_GT(fileHours.size(), 20U);

    const ProgramRun passed = runQuelmPayroll({QStringLiteral("pass"), file});
    ASSERT_EQ(passed.exitCode, 0) << passed.err.toStdString() << passed.out.toStdString();
    EXPECT_EQ(companyHours(), fileHours);
}

// Among the demonstration's 300 employees, the hand-written file still names one that is not.
TEST_F(DemoRoadTest, TheHandWrittenFileHasOneLineThePayrollRefuses) {
    ASSERT_EQ(runQuelmPayroll({QStringLiteral("demo"), path(QStringLiteral("demo"))}).exitCode, 0);
    const ProgramRun passed =
        runQuelmPayroll({QStringLiteral("pass"), path(QStringLiteral("demo/APAY.TXT"))});
    EXPECT_EQ(passed.exitCode, 1) << passed.err.toStdString();
    EXPECT_EQ(passed.out.count(QLatin1Char('\n')), 1) << passed.out.toStdString();
    EXPECT_TRUE(passed.out.contains(QStringLiteral("9999"))) << passed.out.toStdString();
}

TEST_F(DemoRoadTest, RefusesADayThatIsNoDate) {
    const ProgramRun made =
        runQuelmPayroll({QStringLiteral("demo"), path(QStringLiteral("demo")),
                         QStringLiteral("--today"), QStringLiteral("2026/12/13")});
    EXPECT_EQ(made.exitCode, 2);
    EXPECT_TRUE(made.err.startsWith(QStringLiteral(
        "error: demo: --today needs a date as DD/MM/YYYY or YYYY-MM-DD, not '2026/12/13'")))
        << made.err.toStdString();
}

}  // namespace
}  // namespace quelm::demo::testing
