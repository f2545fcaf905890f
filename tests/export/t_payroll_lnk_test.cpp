#include "common/day_numbers.h"
#include "common/error.h"
#include "export/rate_mapping.h"
#include "export/week_blocks.h"
#include "platform/db/engine_error.h"
#include "tests/export/export_fixture.h"

#include <QFile>

namespace quelm::exporting::testing {
namespace {

struct FileCase {
    const char* name;
    qint32 group;
    std::function<void(TGroup&)> settings;
    bool zeroHours;
    const char* expected;
};

void PrintTo(const FileCase& fileCase, std::ostream* stream) {
    *stream << fileCase.name;
}

// Each file from table files and from a server database alike.
class ExportFileTest
    : public ExportTest,
      public ::testing::WithParamInterface<std::tuple<FileCase, db::testing::Backend>> {
protected:
    bool wantsServer() const override {
        return std::get<1>(GetParam()) == db::testing::Backend::Server;
    }
};

TEST_P(ExportFileTest, WritesTheExpectedFileByteForByte) {
    const FileCase& fileCase = std::get<0>(GetParam());
    fileCase.settings(addGroup(fileCase.group));
    OutputZeroHours = fileCase.zeroHours;

    EXPECT_FALSE(runExport({fileCase.group}));
    EXPECT_EQ(readFile(outputFile()), expectedFile(QLatin1String(fileCase.expected)));
    EXPECT_EQ(messages.texts(MessageKind::Information),
              QStringList{QStringLiteral("Payroll Export File Created")});
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ExportFileTest,
    ::testing::Combine(
        ::testing::Values(
            // Straight per day: Saturday hours count at their rate, two records on one date add
            // up, absences count, days outside the range do not; numbers with blanks, 14
            // characters and a non-ASCII character.
            FileCase{"Daily", 1, [](TGroup&) {}, false, "daily.txt"},
            // Each partial week is limited on its own: 45 h -> 39 + 6, 47 h -> 39 + 8, 20 h.
            FileCase{"WeeklyReBanded", 2,
                     [](TGroup& group) {
                         group.UseWklyRates = true;
                         group.WklyRateType = 1;
                         group.IncWeekend = true;
                     },
                     false, "weekly_method1.txt"},
            // Whole week 35 + 6 h: 4 h move to rate 1; first partial week 8 h, 3 h from rate 3.
            FileCase{"WeeklyShortWeek", 3,
                     [](TGroup& group) {
                         group.UseWklyRates = true;
                         group.WklyRateType = 2;
                         group.IncWeekend = true;
                         group.ShortFrom = {1, 2, -1, -1, -1, 0};
                     },
                     false, "weekly_short_week.txt"},
            // Weekdays 40 h -> 39 + 1; Saturday's 5 h and Sunday's 2 h keep their rates.
            FileCase{"WeekendApart", 4,
                     [](TGroup& group) {
                         group.UseWklyRates = true;
                         group.WklyRateType = 2;
                         group.IncWeekend = false;
                         group.ShortFrom = {1, -1, -1, -1, -1, 0};
                     },
                     false, "weekend_apart.txt"},
            // Six records for everyone, an employee without daily records included.
            FileCase{"ZeroHours", 1, [](TGroup&) {}, true, "zero_hours.txt"}),
        ::testing::Values(db::testing::Backend::Folder, db::testing::Backend::Server)),
    [](const ::testing::TestParamInfo<ExportFileTest::ParamType>& testCase) {
        return std::string(std::get<0>(testCase.param).name) +
               (std::get<1>(testCase.param) == db::testing::Backend::Server ? "_Server"
                                                                            : "_Folder");
    });

TEST_F(ExportTest, ShowsTheWaitWindowWhileLoadingAndStepsOncePerEmployee) {
    addGroup(1);
    addGroup(2);
    ASSERT_FALSE(runExport({2, 1}));
    EXPECT_EQ(view.calls, words({"wait Loading Data", "close wait", "progress", "maximum 6",
                                 "title Payroll Export Progress", "step", "step", "step", "step",
                                 "step", "step", "close progress"}));
    EXPECT_EQ(engine->recordsWritten(), 9);
    // Query order, whatever the order of the groups.
    QStringList numbers;
    for (const TEmpListObj& employee : engine->employees()) {
        numbers.append(employee.EmployeeNo);
    }
    EXPECT_EQ(numbers, words({"1024", "  AB 12", "ABCDEFGHIJKL", "Zoë7", "W1", "NODAYS"}));
}

TEST_F(ExportTest, ReplacesAnExistingFile) {
    addGroup(1);
    writeFile(QStringLiteral("out/APAY.TXT"), "old,1,001.00\r\nold,2,002.00\r\nold,3,003.00\r\n");
    ASSERT_FALSE(runExport({1}));
    EXPECT_EQ(readFile(outputFile()), expectedFile(QStringLiteral("daily.txt")));
}

TEST_F(ExportTest, AFromDateAfterTheToDateExportsNothingStraightPerDay) {
    addGroup(1);
    OutputZeroHours = true;
    engine = makeEngine(path(QStringLiteral("out")));
    TExportRequest backwards = request();
    std::swap(backwards.FromDate, backwards.ToDate);
    QList<TGroup*> selected{groups.front().get()};
    ASSERT_FALSE(engine->Execute(selected, backwards));
    for (const TEmpListObj& employee : engine->employees()) {
        EXPECT_EQ(employee.Hours, (std::array<double, 6>{})) << employee.EmployeeNo.toStdString();
    }
}

// From the first day of a week to the day before holds no week block: the weekly employees get
// no hours.
TEST_F(ExportTest, AWeeklyRangeWithoutAWeekExportsZeroHours) {
    TGroup& group = addGroup(2);
    group.UseWklyRates = true;
    group.WklyRateType = 1;
    OutputZeroHours = true;
    engine = makeEngine(path(QStringLiteral("out")));
    TExportRequest backwards = request();
    backwards.FromDate = QDate(2024, 4, 8);  // a Monday: weeks count from Monday 1 April
    backwards.ToDate = QDate(2024, 4, 7);
    ASSERT_FALSE(engine->Execute({&group}, backwards));
    EXPECT_EQ(readFile(outputFile()), QByteArray("W1,1,000.00\r\nW1,2,000.00\r\nW1,3,000.00\r\n"
                                                 "W1,4,000.00\r\nW1,5,000.00\r\nW1,6,000.00\r\n"));
}

// From 01/01/0001 to 31/12/9999 every record counts, straight per day and week by week; weeks
// without records give what an empty week gives (here something, as rate 2's limit is below 0).
TEST_F(ExportTest, TheWidestRangeCountsEveryRecord) {
    addGroup(1);
    TGroup& weekly = addGroup(2);
    weekly.UseWklyRates = true;
    weekly.WklyRateType = 1;
    weekly.IncWeekend = true;
    weekly.RateLimits = {39 * 3600, -60, 359940, 359940, 359940, 359940};
    OutputZeroHours = true;
    engine = makeEngine(path(QStringLiteral("out")));
    TExportRequest widest = request();
    widest.FromDate = QDate(1, 1, 1);
    widest.ToDate = QDate(9999, 12, 31);
    ASSERT_FALSE(engine->Execute({groups.at(0).get(), &weekly}, widest));

    // "1024": every record of group 1's first employee, the 2nd and the 17th included.
    EXPECT_EQ(engine->employees().at(0).Hours,
              (std::array<double, 6>{26.5 * 3600, 4 * 3600, 7.5 * 3600, 0, 0, 0}));
    // "W1": 122 h in the weeks of records. Re-banded, every week puts -1 minute at rate 2 and
    // moves that minute on to rate 3, so the hours stay 122 h.
    const TEmpListObj& w1 = engine->employees().at(4);
    ASSERT_EQ(w1.EmployeeNo, QStringLiteral("W1"));
    const WeekBlockPlan plan = WeekBlocks(dayNumber(widest.FromDate), dayNumber(widest.ToDate),
                                          dayNumber(weekly.GetYearInfo(widest.FromDate).StartDate));
    const double blocks =
        static_cast<double>(plan.wholeWeeks() + static_cast<qint64>(plan.partial.size()));
    EXPECT_EQ(w1.Hours[1], -60 * blocks);
    EXPECT_EQ(w1.Hours[0] + w1.Hours[1] + w1.Hours[2], 122 * 3600);
}

// Each failure is told in its own words and leaves no file, or the previous one whole.
TEST_F(ExportTest, NoEmployeeInTheGroupsIsToldAndWritesNothing) {
    addGroup(5);
    EXPECT_TRUE(runExport({5}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("No Employees Found in Selection")});
    EXPECT_EQ(messages.shown().front().kind, MessageKind::Information);
    EXPECT_FALSE(QFile::exists(outputFile()));
    EXPECT_EQ(view.calls, words({"wait Loading Data", "close wait"}));
}

TEST_F(ExportTest, AnOutputFolderThatDoesNotExistFailsTheFile) {
    addGroup(1);
    engine = makeEngine(path(QStringLiteral("missing")));
    EXPECT_TRUE(engine->Execute({groups.front().get()}, request()));
    EXPECT_EQ(messages.texts(MessageKind::Error),
              QStringList{QStringLiteral("Payroll File Creation Exception")});
    EXPECT_TRUE(messages.texts(MessageKind::Information).isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing/APAY.TXT"))));
    EXPECT_FALSE(engine->writeFailure().isEmpty());
    EXPECT_EQ(view.calls.last(), QStringLiteral("close progress"));
}

TEST_F(ExportTest, APathOverTheLimitFailsRatherThanWritingAnotherFile) {
    addGroup(1);
    QString deep = path(QStringLiteral("out"));
    while (deep.size() < 130) {
        deep += QStringLiteral("/deeper");
    }
    ASSERT_TRUE(QDir().mkpath(deep));
    engine = makeEngine(deep);
    EXPECT_TRUE(engine->Execute({groups.front().get()}, request()));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Payroll File Creation Exception")});
    EXPECT_TRUE(QDir(deep).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportTest, AFailureWhileWritingKeepsThePreviousFileWhole) {
    addGroup(1);
    const QByteArray previous = "old,1,001.00\r\n";
    writeFile(QStringLiteral("out/APAY.TXT"), previous);
    int steps = 0;
    view.onStep = [&] {
        if (++steps == 2) {
            throw Error(QStringLiteral("No space left on device"));
        }
    };
    EXPECT_TRUE(runExport({1}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Payroll File Creation Exception")});
    EXPECT_EQ(readFile(outputFile()), previous);
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files),
              QStringList{QStringLiteral("APAY.TXT")});
}

TEST_F(ExportTest, AMissingDailyRatesTableReachesTheCaller) {
    addGroup(1);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("data/dlyrates.db"))));
    try {
        runExport({1});
        ADD_FAILURE() << "no error";
    } catch (const db::EngineError& error) {
        EXPECT_EQ(error.code(), db::EngineErrorCode::TableNotFound);
    }
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(QFile::exists(outputFile()));
    EXPECT_EQ(view.calls, words({"wait Loading Data", "close wait"}));
}

TEST_F(ExportTest, AMissingDailyRatesFieldReachesTheCaller) {
    addGroup(1);
    execute(QStringLiteral("dlyrates.db"),
            QStringLiteral("ALTER TABLE dlyrates DROP COLUMN AbsRate6"));
    try {
        runExport({1});
        ADD_FAILURE() << "no error";
    } catch (const db::EngineError& error) {
        EXPECT_EQ(error.code(), db::EngineErrorCode::FieldNotFound);
        EXPECT_TRUE(error.text().contains(QStringLiteral("AbsRate6"))) << error.what();
    }
    EXPECT_FALSE(QFile::exists(outputFile()));
}

TEST_F(ExportTest, AnEmptyGroupSelectionIsADatabaseError) {
    try {
        runExport({});
        ADD_FAILURE() << "no error";
    } catch (const db::EngineError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("in ()"))) << error.what();
    }
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(QFile::exists(outputFile()));
}

TEST_F(ExportTest, AShortStepBeyondTheSixRatesStopsTheExport) {
    TGroup& group = addGroup(3);
    group.UseWklyRates = true;
    group.WklyRateType = 2;
    group.ShortFrom = {1, 2, 3, 4, 6, 0};  // Short5 = 7
    try {
        runExport({3});
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Short-week rate 7 is not one of the six Quelm rates."));
    }
    EXPECT_FALSE(QFile::exists(outputFile()));
}

}  // namespace
}  // namespace quelm::exporting::testing
