#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <clocale>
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
    Hours companyHours(const QString& demo) {
        const ProgramRun shown =
            runQuelmPayroll({QStringLiteral("company"), QStringLiteral("show"),
                             demo + QStringLiteral("/payroll.mdb"), QStringLiteral("--json")});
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

    // Hours by works number and rate code, as the export file holds them.
    static Hours fileHours(const QString& file) {
        Hours hours;
        for (const QByteArray& line : readFile(file).split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            if (fields.size() == 3) {
                hours[{QString::fromLatin1(fields.at(0)), QString::fromLatin1(fields.at(1))}] =
                    fields.at(2).toDouble();
            }
        }
        return hours;
    }

    // The demonstration in `demo` and an export of its week into `demo`, handed to the link
    // unless told otherwise; the export's own run.
    ProgramRun demoAndExport(const QString& demo, const QStringList& exportOptions,
                             const quelm::testing::RunOptions& options = {}) {
        const ProgramRun made = runQuelmPayroll(
            {QStringLiteral("demo"), demo, QStringLiteral("--today"), QStringLiteral("2026-12-13")},
            options);
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        EXPECT_TRUE(made.out.contains(QStringLiteral("Quelm data folder: ") + demo +
                                      QStringLiteral("/quelm")));
        EXPECT_EQ(companyHours(demo), Hours());
        return runQuelmPayroll(
            QStringList{
                QStringLiteral("export"), QStringLiteral("--data"), demo + QStringLiteral("/quelm"),
                QStringLiteral("--groups"), QStringLiteral("1"), QStringLiteral("--from"),
                QStringLiteral("07/12/2026"), QStringLiteral("--to"), QStringLiteral("13/12/2026"),
                QStringLiteral("--company"), QStringLiteral("Q"), QStringLiteral("--out"), demo} +
                exportOptions,
            options);
    }
};

TEST_F(DemoRoadTest, TheExportedWeekArrivesInThePayrollExactly) {
    const QString demo = path(QStringLiteral("demo"));
    const ProgramRun exported = demoAndExport(demo, {QStringLiteral("--no-link")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QString file = demo + QStringLiteral("/QPAY.TXT");
    const Hours written = fileHours(file);
    EXPECT_GT(written.size(), 20U);

    const ProgramRun passed = runQuelmPayroll({QStringLiteral("pass"), file});
    ASSERT_EQ(passed.exitCode, 0) << passed.err.toStdString() << passed.out.toStdString();
    EXPECT_EQ(companyHours(demo), written);
}

// Where the decimal separator is a comma, the export still writes a full stop ("039.50"), and
// the link reads the file the product wrote: by the export's own hand-off and by pass.
TEST_F(DemoRoadTest, UnderACommaLocaleTheExportedWeekArrivesInThePayrollExactly) {
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        if (std::setlocale(LC_NUMERIC, locale) == nullptr) {
            GTEST_SKIP() << "no locale " << locale << " here: scripts/setup generates it";
        }
        std::setlocale(LC_NUMERIC, "C");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANGUAGE"}) {
            environment.remove(QLatin1String(name));
        }
        environment.insert(QStringLiteral("LANG"), QLatin1String(locale));
        const quelm::testing::RunOptions options{.environment = environment};

        const QString handedOff = path(QStringLiteral("handed-off-") + locale);
        const ProgramRun exported = demoAndExport(handedOff, {}, options);
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        const Hours written = fileHours(handedOff + QStringLiteral("/QPAY.TXT"));
        EXPECT_GT(written.size(), 20U);
        EXPECT_EQ(companyHours(handedOff), written);

        const QString passed = path(QStringLiteral("passed-") + locale);
        ASSERT_EQ(demoAndExport(passed, {QStringLiteral("--no-link")}, options).exitCode, 0);
        const ProgramRun pass = runQuelmPayroll(
            {QStringLiteral("pass"), passed + QStringLiteral("/QPAY.TXT")}, options);
        ASSERT_EQ(pass.exitCode, 0) << pass.err.toStdString() << pass.out.toStdString();
        EXPECT_EQ(companyHours(passed), written);
    }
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

// Made again, the demonstration starts afresh: no run of the one before is in its journal, and its
// file posts again without being called a repeat.
TEST_F(DemoRoadTest, MadeAgainTheDemonstrationHasAFreshJournal) {
    const QString demo = path(QStringLiteral("demo"));
    const QString file = demo + QStringLiteral("/APAY.TXT");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(runQuelmPayroll({QStringLiteral("demo"), demo}).exitCode, 0);
        const ProgramRun history =
            runQuelmPayroll({QStringLiteral("history"), QStringLiteral("--json")});
        EXPECT_EQ(history.exitCode, 0) << history.err.toStdString();
        EXPECT_EQ(history.out, QStringLiteral("{\"runs\":[]}\n"));
        const ProgramRun passed = runQuelmPayroll({QStringLiteral("pass"), file});
        EXPECT_EQ(passed.exitCode, 1) << passed.err.toStdString();
        EXPECT_FALSE(passed.err.contains(QStringLiteral("already posted")))
            << passed.err.toStdString();
    }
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
