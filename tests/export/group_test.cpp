/*
 * Tests TGroup against a group detail table opened through TTATable. It checks that a found group
 * number reads each field, and that a missing one falls back to the defaults. It also covers how
 * AdjWot, Short and PayStartDate values are corrected, and which errors are thrown for day numbers
 * that cannot be dates and for a missing field. The last tests cover the pay year information and
 * how GetYearInfo keeps it for one date until the next LoadDetails.
 */
#include "export/group.h"
#include "platform/db/engine_error.h"
#include "platform/ui/scripted_message_seam.h"
#include "quelm_data/ta_table.h"
#include "tests/export/group_tables.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <memory>

namespace quelm::exporting {
namespace {

using testing::groupDetailDefinition;
using testing::groupDetailRow;

// Reads a literal ISO date; the test data passes only well-formed ones.
QDate on(const char* iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

QString iso(const QDate& date) {
    return date.toString(Qt::ISODate);
}

// A data folder with a group detail table, and groups that read it with a fixed today
// (Wednesday 16 June 2021).
class GroupTest : public db::testing::DataFolderTest {
protected:
    // The table is made with the same leftOut list as the rows passed in, so their column counts
    // agree. Assigning a new table destroys the one opened before.
    void makeDetailTable(const QList<QVariantList>& rows, const QStringList& leftOut = {}) {
        makeTable(QStringLiteral("groupdt"), groupDetailDefinition(leftOut), rows);
        table = std::make_unique<data::TTATable>(session, messages);
        table->SetDatabaseName(folder());
        table->SetTableName(QStringLiteral("groupdt.db"));
        table->Open();
    }

    // The clock always returns Wednesday 16 June 2021. GroupNo must be set before LoadDetails
    // because it is the key being looked up. The group points at the fixture's table but does not
    // own it.
    TGroup loaded(qint32 groupNo) {
        TGroup group([] { return on("2021-06-16"); });
        group.DetailTable = table.get();
        group.GroupNo = groupNo;
        group.LoadDetails();
        return group;
    }

    // Declared before table, so it is built first and destroyed after the table that holds it.
    ScriptedMessageSeam messages;
    std::unique_ptr<data::TTATable> table;
};

TEST_F(GroupTest, AHitReadsEveryFieldOfTheRecord) {
    // Group 3 comes first, so a load that took the first row instead of GroupNo 7 would fail.
    // PeriodEnd 28 overrides the sample 5 and shows that given values are the ones read.
    makeDetailTable({groupDetailRow(3), groupDetailRow(7, {{QStringLiteral("PeriodEnd"), 28}})});
    const TGroup group = loaded(7);
    EXPECT_EQ(group.GroupType, 2);
    // The stored sample value 2 reads as this kind.
    EXPECT_EQ(group.PayPeriodType, PayPeriodKind::MonthlyOnDate);
    EXPECT_EQ(group.PeriodEnd, 28);
    EXPECT_EQ(iso(group.PayStartDate), QLatin1String("2021-04-06"));
    EXPECT_EQ(group.MaxFlexCredit, 7200);
    EXPECT_EQ(group.MaxFlexDebit, 3600);
    EXPECT_EQ(group.CurrentWeek, 11);
    EXPECT_EQ(iso(group.CurrentDate), QLatin1String("2021-06-14"));
    EXPECT_EQ(group.NoOfScheds, 4);
    // With Sched n = n, the first and last entries being 1 and 52 show that all 52 schedule fields
    // were read in order.
    EXPECT_EQ(group.Sched.front(), 1);
    EXPECT_EQ(group.Sched.back(), 52);
    EXPECT_TRUE(group.UseWklyRates);
    EXPECT_EQ(group.WklyRateType, 2);
    EXPECT_TRUE(group.IncWeekend);
    // Rate1 to Rate6 are stored as 3600 times n, so the limits run 3600, 7200 up to 21600.
    EXPECT_EQ(group.RateLimits, (std::array<qint32, 6>{3600, 7200, 10800, 14400, 18000, 21600}));
    // Short1..Short5 less one; AdjWot as it stands.
    EXPECT_EQ(group.ShortFrom, (std::array<qint32, 6>{1, 2, 3, 4, 5, 3}));
    EXPECT_EQ(group.AutoGroupNo, 9);
}

TEST_F(GroupTest, AMissGivesTheDefaults) {
    makeDetailTable({groupDetailRow(3)});
    // No row has GroupNo 4, so only the number that was asked for survives. Every other field
    // takes its default value.
    const TGroup group = loaded(4);
    EXPECT_EQ(group.GroupNo, 4);
    EXPECT_EQ(group.GroupType, 0);
    EXPECT_EQ(group.PayPeriodType, PayPeriodKind::Weekly);
    EXPECT_EQ(group.PeriodEnd, 20);
    EXPECT_EQ(iso(group.PayStartDate), QLatin1String("1899-12-30"));
    EXPECT_EQ(group.MaxFlexCredit, 36000);
    EXPECT_EQ(group.MaxFlexDebit, 36000);
    EXPECT_EQ(group.CurrentWeek, 1);
    EXPECT_EQ(iso(group.CurrentDate), QLatin1String("2021-06-14"));  // the Monday of the week
    EXPECT_EQ(group.NoOfScheds, 0);
    EXPECT_EQ(group.Sched.front(), -1);
    EXPECT_EQ(group.Sched.back(), -1);
    EXPECT_FALSE(group.UseWklyRates);
    EXPECT_EQ(group.WklyRateType, 1);
    EXPECT_FALSE(group.IncWeekend);
    EXPECT_EQ(group.RateLimits,
              (std::array<qint32, 6>{359940, 359940, 359940, 359940, 359940, 359940}));
    EXPECT_EQ(group.ShortFrom, (std::array<qint32, 6>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(group.AutoGroupNo, -1);
}

// Each case gives its own clock to a group that is never loaded. SetDefaults alone must derive the
// Monday.
TEST(GroupDefaultsTest, TheCurrentDateIsTheMondayOfTodaysWeek) {
    const struct {
        const char* today;
        const char* monday;
    } cases[] = {
        {"2021-06-14", "2021-06-14"},  // a Monday
        {"2021-06-19", "2021-06-14"},  // a Saturday
        {"2021-06-20", "2021-06-14"},  // a Sunday ends the week
        {"2021-01-01", "2020-12-28"},  // across the year
    };
    // The week runs Monday to Sunday. Sunday 20 June goes back to 14 June, and Friday 1 January
    // 2021 goes back to 28 December 2020.
    for (const auto& c : cases) {
        TGroup group([&] { return on(c.today); });
        group.SetDefaults();
        EXPECT_EQ(iso(group.CurrentDate), QLatin1String(c.monday)) << c.today;
    }
}

// Here ShortFrom[5] keeps AdjWot from 0 to 5 (5 stays 5) and turns 7, 6 and -1 into 0.
// ShortFrom[0] is Short1 less one in every case, so 9 gives 8 and 0 gives -1.
TEST_F(GroupTest, AdjWotOutsideZeroToFiveAndShortAboveSixAreReadAsTheRulesSay) {
    const struct {
        qint32 adjWot;
        qint32 short1;
        qint32 shortFrom5;
        qint32 shortFrom0;
    } cases[] = {
        {7, 1, 0, 0}, {-1, 0, 0, -1}, {6, 9, 0, 8}, {5, 7, 5, 6}, {0, 2, 0, 1},
    };
    QList<QVariantList> rows;
    // The case index doubles as the group number, so group 0 is a real row here.
    for (qint32 i = 0; i < static_cast<qint32>(std::size(cases)); ++i) {
        rows.append(groupDetailRow(i, {{QStringLiteral("AdjWot"), cases[i].adjWot},
                                       {QStringLiteral("Short1"), cases[i].short1}}));
    }
    makeDetailTable(rows);
    for (qint32 i = 0; i < static_cast<qint32>(std::size(cases)); ++i) {
        const TGroup group = loaded(i);
        EXPECT_EQ(group.ShortFrom[5], cases[i].shortFrom5) << "AdjWot " << cases[i].adjWot;
        EXPECT_EQ(group.ShortFrom[0], cases[i].shortFrom0) << "Short1 " << cases[i].short1;
    }
}

TEST_F(GroupTest, APayStartDateNotAfterDayZeroBecomesDayZero) {
    // A null value and 29 December 1899 both fall on or before day zero, 30 December 1899. The
    // 31st lies after it and is kept.
    makeDetailTable(
        {groupDetailRow(1, {{QStringLiteral("PayStartDate"), QVariant()}}),
         groupDetailRow(2, {{QStringLiteral("PayStartDate"), QStringLiteral("1899-12-29")}}),
         groupDetailRow(3, {{QStringLiteral("PayStartDate"), QStringLiteral("1899-12-31")}})});
    EXPECT_EQ(iso(loaded(1).PayStartDate), QLatin1String("1899-12-30"));
    EXPECT_EQ(iso(loaded(2).PayStartDate), QLatin1String("1899-12-30"));
    EXPECT_EQ(iso(loaded(3).PayStartDate), QLatin1String("1899-12-31"));
}

TEST_F(GroupTest, AnEmptyPayStartDateIsDayZero) {
    // Both the empty string and one of spaces alone read as day zero.
    makeDetailTable({groupDetailRow(1, {{QStringLiteral("PayStartDate"), QStringLiteral("")}}),
                     groupDetailRow(2, {{QStringLiteral("PayStartDate"), QStringLiteral("  ")}})});
    EXPECT_EQ(iso(loaded(1).PayStartDate), QLatin1String("1899-12-30"));
    EXPECT_EQ(iso(loaded(2).PayStartDate), QLatin1String("1899-12-30"));
}

// A number of days beyond 31 December 9999 is named as stored, not as a date that cannot be
// shown.
TEST_F(GroupTest, ADayNumberBeyondTheDatesIsNamed) {
    // The stored values are plain day counts held as doubles. The error text is expected to write
    // them out in digits, with 1e12 as 1000000000000.
    const struct {
        double stored;
        const char* named;
    } cases[] = {{3000000, "3000000"}, {1e12, "1000000000000"}};
    QList<QVariantList> rows;
    for (qint32 i = 0; i < static_cast<qint32>(std::size(cases)); ++i) {
        rows.append(groupDetailRow(i, {{QStringLiteral("PayStartDate"), cases[i].stored}}));
    }
    makeDetailTable(rows);
    for (qint32 i = 0; i < static_cast<qint32>(std::size(cases)); ++i) {
        try {
            loaded(i);
            // This failure does not stop the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << cases[i].named;
        } catch (const std::exception& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(cases[i].named)))
                << error.what();
        }
    }
}

TEST_F(GroupTest, AMissingFieldReachesTheCallerAsTheEngineError) {
    // Leaving IncWeekend out of both the row and the table gives a table with no such column at
    // all.
    makeDetailTable({groupDetailRow(1, {}, {QStringLiteral("IncWeekend")})},
                    {QStringLiteral("IncWeekend")});
    try {
        loaded(1);
        FAIL() << "the missing field was not reported";
    } catch (const db::EngineError& error) {
        // The engine's own error type and code reach the test through LoadDetails without being
        // wrapped.
        EXPECT_EQ(error.code(), db::EngineErrorCode::FieldNotFound);
        EXPECT_TRUE(error.text().contains(QLatin1String("IncWeekend")))
            << error.text().toStdString();
    }
}

// Both groups share the reference date Friday 2 April 2021 and differ only in kind.
TEST_F(GroupTest, YearInfoOfAWeeklyGroupKnowsItsLongYears) {
    makeDetailTable(
        {groupDetailRow(1, {{QStringLiteral("PayPeriodType"), PayPeriodKind::Weekly},
                            {QStringLiteral("PayStartDate"), QStringLiteral("2021-04-02")}}),
         groupDetailRow(2, {{QStringLiteral("PayPeriodType"), PayPeriodKind::BiWeekly},
                            {QStringLiteral("PayStartDate"), QStringLiteral("2021-04-02")}})});
    // For the weekly group, the year from 31 March 2023 runs to 4 April 2024, which is 371 days or
    // 53 weeks. A date from 2020 comes before the reference and so gets the reference itself. The
    // biweekly group still counts 52 weeks, giving 26 periods.
    const struct {
        qint32 groupNo;
        const char* date;
        const char* start;
        qint32 periodCount;
        qint32 highest;
    } cases[] = {
        {1, "2021-06-14", "2021-04-02", 52, 52},
        {1, "2023-06-14", "2023-03-31", 53, 53},  // to 4 April 2024: 371 days
        {1, "2024-04-04", "2023-03-31", 53, 53},
        {1, "2024-06-14", "2024-04-05", 52, 52},
        {1, "2020-06-14", "2021-04-02", 52, 52},  // before the first pay year
        {2, "2023-06-14", "2023-03-31", 52, 26},  // 364-day years whatever the calendar
    };
    for (const auto& c : cases) {
        TGroup group = loaded(c.groupNo);
        // Each case loads the group afresh, so no year information is carried over from the case
        // before.
        const TPayYearInfo info = group.GetYearInfo(on(c.date));
        EXPECT_EQ(iso(info.StartDate), QLatin1String(c.start)) << c.groupNo << ' ' << c.date;
        EXPECT_EQ(info.PeriodCount, c.periodCount) << c.groupNo << ' ' << c.date;
        EXPECT_EQ(MaxPeriodNumber(group.PayPeriodType, info), c.highest)
            << c.groupNo << ' ' << c.date;
    }
}

TEST_F(GroupTest, YearInfoIsKeptForTheLastDateOnlyAndLoadingForgetsIt) {
    makeDetailTable(
        {groupDetailRow(1, {{QStringLiteral("PayPeriodType"), PayPeriodKind::Weekly},
                            {QStringLiteral("PayStartDate"), QStringLiteral("2021-04-02")}})});
    TGroup group = loaded(1);
    EXPECT_EQ(iso(group.GetYearInfo(on("2023-06-14")).StartDate), QLatin1String("2023-03-31"));
    // A change behind the cache's back shows only for another date, or after a load.
    group.PayStartDate = on("2019-04-05");
    // The date is unchanged, so the year kept from the first call comes back even though
    // PayStartDate has moved.
    EXPECT_EQ(iso(group.GetYearInfo(on("2023-06-14")).StartDate), QLatin1String("2023-03-31"));
    // A new date is worked out from the 5 April 2019 reference, which gives 7 April 2023.
    EXPECT_EQ(iso(group.GetYearInfo(on("2023-06-15")).StartDate), QLatin1String("2023-04-07"));
    group.LoadDetails();
    // LoadDetails reads 2 April 2021 back from the table and drops the kept year, so 31 March 2023
    // returns.
    EXPECT_EQ(iso(group.GetYearInfo(on("2023-06-15")).StartDate), QLatin1String("2023-03-31"));
}

}  // namespace
}  // namespace quelm::exporting
