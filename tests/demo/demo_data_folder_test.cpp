/*
 * Tests the demonstration Quelm data folder by reading its tables through SQL queries and
 * TTATable, and by exporting from it as the export dialog does. The suite copies a prebuilt folder
 * once into a shared temporary directory in SetUpTestSuite, and every test reads that copy through
 * demoFolder(). The last test rebuilds the folder in place with makeDemoDataFolder and compares
 * the table contents before and after. Expected works numbers come from the payroll demonstration
 * company, so the folder and the company must agree on their employees.
 */
#include "demo/demo_data_folder.h"
#include "demo/demo_company.h"
#include "export/group.h"
#include "export/quelm_export_tables.h"
#include "export/rate_mapping.h"
#include "platform/db/query.h"
#include "quelm_data/ta_table.h"
#include "tests/demo/demo_day.h"
#include "tests/export/export_fixture.h"
#include "tests/support/fixture_files.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <map>
#include <set>

namespace quelm::demo::testing {
namespace {

using exporting::TGroup;
using exporting::TPayrollLnk;

// The rows an SQL text selects from the folder's tables, each as its fields' texts.
QList<QStringList> selected(db::Session& session, const QString& folder, const QString& sql) {
    // Opens the query on the given folder and walks it from First until Eof, turning every field
    // of every row into text with AsString, so results compare as plain string lists; an empty
    // result gives an empty list.
    db::Query query(session);
    query.SetDatabaseName(folder);
    query.SetSQL(sql);
    query.Open();
    QList<QStringList> rows;
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList row;
        for (int field = 0; field < query.FieldCount(); ++field) {
            row.append(query.Fields(field).AsString());
        }
        rows.append(row);
    }
    return rows;
}

// Every row and column of one table, in the order the query returns them.
QList<QStringList> records(db::Session& session, const QString& folder, const QString& table) {
    return selected(session, folder, QStringLiteral("select * from ") + table);
}

// One demonstration folder for the whole suite, copied from the one made when the tests were
// built: making it is the slow part.
class DemoDataFolderTest : public db::testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // The out folder receives the export files that TPayrollLnk writes in the export test.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        exporting::LoadRates();  // from this test's own, empty ini files: rate n is code n
    }

    static void SetUpTestSuite() {
        // Owned here and deleted in TearDownTestSuite; deleting the QTemporaryDir removes the
        // copied folder with it.
        made_ = new QTemporaryDir;
        const QDir built(quelm::testing::builtFixture(QStringLiteral("demo_data_folder")));
        ASSERT_TRUE(built.exists()) << built.path().toStdString();
        ASSERT_TRUE(QDir(made_->path()).mkdir(QStringLiteral("quelm")));
        // Copies every entry of the built fixture, stopping at the first file that cannot be
        // copied and naming it.
        for (const QString& name : built.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            ASSERT_TRUE(QFile::copy(built.filePath(name), demoFolder() + QLatin1Char('/') + name))
                << name.toStdString();
        }
    }
    static void TearDownTestSuite() {
        delete made_;
        made_ = nullptr;
    }
    static QString demoFolder() { return made_->filePath(QStringLiteral("quelm")); }

    // The groups as the export dialog loads them, in table order, with their names.
    std::vector<std::unique_ptr<TGroup>> loadGroups() {
        // Both tables are opened read-only, so loading groups cannot alter the shared folder that
        // later tests read.
        data::TTATable details(session, messages);
        details.SetDatabaseName(demoFolder());
        details.SetTableName(QStringLiteral("groupdt.db"));
        details.SetReadOnly(true);
        details.Open();
        data::TTATable names(session, messages);
        names.SetDatabaseName(demoFolder());
        names.SetTableName(QStringLiteral("groupnm.db"));
        names.SetReadOnly(true);
        names.Open();
        std::vector<std::unique_ptr<TGroup>> loaded;
        for (details.First(); !details.Eof(); details.Next()) {
            // Each group's today is fixed at kDemoDay, so period and year lookups do not depend on
            // the real clock.
            auto group = std::make_unique<TGroup>([] { return kDemoDay; });
            // DetailTable is set before LoadDetails, which runs while details is on this group's
            // row.
            group->DetailTable = &details;
            group->GroupNo =
                static_cast<qint32>(details.FieldByName(QStringLiteral("GroupNo")).AsInteger());
            group->LoadDetails();
            // A group with no row in groupnm keeps an empty name, which the first test reports.
            if (names.FindKey({group->GroupNo})) {
                group->GroupName = names.FieldByName(QStringLiteral("GroupName")).AsString();
            }
            loaded.push_back(std::move(group));
        }
        return loaded;
    }

    // The works numbers of the payroll demonstration company; the set drops repeats and sorts, so
    // it compares directly with the numbers read from the folder.
    static std::set<QString> companyWorksNumbers() {
        std::set<QString> numbers;
        for (const payroll::EmployeeData& employee :
             demonstrationCompany(QStringLiteral("pw")).employees) {
            numbers.insert(employee.worksNumber);
        }
        return numbers;
    }

    static QTemporaryDir* made_;
    ScriptedMessageSeam messages;
    exporting::testing::RecordingProgressView view;
};

QTemporaryDir* DemoDataFolderTest::made_ = nullptr;

TEST_F(DemoDataFolderTest, HasNamedGroupsOfEveryKindAndWeeklyRatesOfBothMethods) {
    std::set<qint32> kinds;
    std::set<qint32> methods;
    for (const auto& group : loadGroups()) {
        kinds.insert(group->PayPeriodType);
        if (group->UseWklyRates) {
            // WklyRateType 1 counts as one method and any other value as the second, so both must
            // occur among the weekly-rate groups.
            methods.insert(group->WklyRateType == 1 ? 1 : 2);
        }
        EXPECT_FALSE(group->GroupName.isEmpty()) << "group " << group->GroupNo;
        EXPECT_LE(group->PayStartDate, kDemoDay) << "group " << group->GroupNo;
    }
    // Pay period types 0 to 5 must each be used by at least one group.
    EXPECT_EQ(kinds, (std::set<qint32>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(methods, (std::set<qint32>{1, 2}));
}

TEST_F(DemoDataFolderTest, EmployeesAreThePayrollCompanysByWorksNumber) {
    std::set<QString> quelmNumbers;
    for (const QStringList& employee : records(session, demoFolder(), QStringLiteral("emdetail"))) {
        // Field 1 of emdetail is the works number; insert returns false for a repeat, which fails
        // with that number.
        EXPECT_TRUE(quelmNumbers.insert(employee.at(1)).second) << employee.at(1).toStdString();
    }
    EXPECT_GE(quelmNumbers.size(), 200U);
    EXPECT_EQ(quelmNumbers, companyWorksNumbers());
}

TEST_F(DemoDataFolderTest, PayrollYearsAndDailyRatesRunToToday) {
    EXPECT_EQ(records(session, demoFolder(), QStringLiteral("sysyear")),
              (QList<QStringList>{
                  {QStringLiteral("2024")}, {QStringLiteral("2025")}, {QStringLiteral("2026")}}));

    const QList<QStringList> range =
        selected(session, demoFolder(),
                 QStringLiteral("select min(ClockingDate), max(ClockingDate), "
                                "count(distinct ClockingDate) from dlyrates"));
    ASSERT_EQ(range.size(), 1);
    // The daily rates cover one year ending on kDemoDay: 2025-12-14 through 2026-12-13 inclusive
    // is 365 days, and each date must appear.
    EXPECT_EQ(range.front(), (QStringList{QStringLiteral("2025-12-14"),
                                          QStringLiteral("2026-12-13"), QStringLiteral("365")}));
}

// Each group's period that holds today, exported as the dialog would: lines only for payroll
// employees, at the payroll's rate codes, and hours for most of the group.
TEST_F(DemoDataFolderTest, ExportOfEachGroupsCurrentPeriodNamesPayrollEmployees) {
    const std::set<QString> company = companyWorksNumbers();
    for (const auto& group : loadGroups()) {
        SCOPED_TRACE(group->GroupName.toStdString());
        const QDate yearStart = group->GetYearInfo(kDemoDay).StartDate;
        exporting::TPeriodDates period;
        qint32 number = 0;
        // Steps through the group's periods from number 1 of the year holding kDemoDay until the
        // first whose last day is not before it; that period must also start on or before
        // kDemoDay, so it holds the day.
        do {
            period =
                exporting::PeriodDates(group->PayPeriodType, group->PeriodEnd, ++number, yearStart);
        } while (period.Last < kDemoDay);
        ASSERT_LE(period.First, kDemoDay);

        exporting::TExportRequest request;
        request.FromDate = period.First;
        request.ToDate = period.Last;
        // A new engine for each group, writing into the out folder; Execute must return false for
        // the test to go on.
        TPayrollLnk engine(
            {session, messages, view, demoFolder(), QLatin1Char('A'), path(QStringLiteral("out"))});
        ASSERT_FALSE(engine.Execute({group.get()}, request));

        // Lines are trimmed, so a carriage return before a newline does not reach the third field;
        // each line must hold a works number, a rate code of 1 to 3 and positive hours.
        const QList<QByteArray> lines = readFile(engine.exportFilePath()).split('\n');
        std::set<QString> exported;
        for (const QByteArray& line : lines) {
            if (line.isEmpty()) {
                continue;
            }
            const QList<QByteArray> fields = line.trimmed().split(',');
            ASSERT_EQ(fields.size(), 3) << line.toStdString();
            exported.insert(QString::fromLatin1(fields.at(0)));
            EXPECT_TRUE(fields.at(1) == "1" || fields.at(1) == "2" || fields.at(1) == "3")
                << line.toStdString();
            EXPECT_GT(fields.at(2).toDouble(), 0) << line.toStdString();
        }
        // More than half of the engine's employees must appear in the file, and every exported
        // works number must belong to the payroll company.
        EXPECT_GT(exported.size(), engine.employees().size() / 2);
        for (const QString& worksNumber : exported) {
            EXPECT_TRUE(company.count(worksNumber) == 1) << worksNumber.toStdString();
        }
    }
}

TEST_F(DemoDataFolderTest, IsTheSameForTheSameDayAndReplacesTheFolderBeforeIt) {
    const QStringList tables{QStringLiteral("groupdt"), QStringLiteral("groupnm"),
                             QStringLiteral("sysyear"), QStringLiteral("emdetail"),
                             QStringLiteral("dlyrates")};
    std::map<QString, QList<QStringList>> before;
    for (const QString& table : tables) {
        // Snapshots five tables before the folder is rebuilt in place for the same day.
        before[table] = records(session, demoFolder(), table);
    }
    // The folder already exists at this path; equal tables afterwards show the result depends only
    // on the day.
    makeDemoDataFolder(demoFolder(), kDemoDay);
    for (const QString& table : tables) {
        EXPECT_EQ(records(session, demoFolder(), table), before[table]) << table.toStdString();
    }
    // Nothing is left of the folder it was built in.
    EXPECT_EQ(QDir(demoFolder() + QStringLiteral("/.."))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("quelm")});
}

}  // namespace
}  // namespace quelm::demo::testing
