#include "export/payroll_selection.h"

#include "platform/ui/scripted_message_seam.h"
#include "tests/export/payroll_data_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

namespace quelm::exporting {
namespace {

using testing::GroupSpec;

const QDate kToday(2024, 6, 1);

class PayrollSelectionTest : public testing::PayrollDataTest {
protected:
    GroupList read() {
        GroupList groups;
        readPayrollGroups(session, messages, folder(), groups, [] { return kToday; });
        return groups;
    }
    static QList<qint32> numbers(const QList<TGroup*>& groups) {
        QList<qint32> result;
        for (const TGroup* group : groups) {
            result.append(group->GroupNo);
        }
        return result;
    }

    ScriptedMessageSeam messages;
};

TEST_F(PayrollSelectionTest, ReadsTheYearsAndTheNamedGroupsInTableOrder) {
    makeYears({2022, 2023, 2024});
    makeGroups({{7, "Night shift", PayPeriodKind::FourWeekly, 0, {2024, 4, 1}},
                {2, "Office", PayPeriodKind::MonthlyOnDate, 20, {2024, 4, 1}}});
    execute(QStringLiteral("groupnm.db"), QStringLiteral("DELETE FROM groupnm WHERE GroupNo = 2"));
    const PayrollYears years = readPayrollYears(session, messages, folder());
    EXPECT_EQ(years.lowest, 2022);
    EXPECT_EQ(years.highest, 2024);
    const GroupList groups = read();
    ASSERT_EQ(groups.size(), 2u);
    // The detail table is keyed on the number; a group without a name record has none.
    EXPECT_EQ(groupLine(*groups[0]), QStringLiteral("  2 "));
    EXPECT_EQ(groups[0]->PeriodEnd, 20);
    EXPECT_EQ(groupLine(*groups[1]), QStringLiteral("  7 Night shift"));
    EXPECT_EQ(groups[1]->PayPeriodType, PayPeriodKind::FourWeekly);
}

TEST_F(PayrollSelectionTest, AMissingNameTableKeepsNoGroupAndThrows) {
    makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2024, 4, 1}}});
    QFile::remove(path(QStringLiteral("data/groupnm.db")));
    GroupList groups;
    EXPECT_ANY_THROW(readPayrollGroups(session, messages, folder(), groups, [] { return kToday; }));
    EXPECT_TRUE(groups.empty());
}

TEST_F(PayrollSelectionTest, TicksGroupsWhosePayYearStartsWithinAWeekOfTheFirst) {
    makeGroups({{1, "A", PayPeriodKind::Weekly, 0, {2024, 4, 1}},
                {2, "B", PayPeriodKind::Weekly, 0, {2024, 4, 4}},
                {3, "C", PayPeriodKind::Weekly, 0, {2024, 4, 9}},
                {4, "D", PayPeriodKind::Weekly, 0, {2024, 3, 26}},
                {5, "E", PayPeriodKind::Weekly, 0, {2024, 3, 25}}});
    const GroupList groups = read();
    EXPECT_EQ(defaultGroupTicks(groupsOfKind(groups, PayPeriodKind::Weekly), kToday),
              (QList<bool>{true, true, false, true, false}));
}

TEST_F(PayrollSelectionTest, MonthDaysAndTheGroupsOfTheChosenDay) {
    makeGroups({{1, "Fifth", PayPeriodKind::MonthlyOnDate, 5, {2024, 1, 5}},
                {2, "Weekly", PayPeriodKind::Weekly, 0, {2024, 4, 1}},
                {3, "Twentieth", PayPeriodKind::MonthlyOnDate, 20, {2024, 1, 20}},
                {4, "Also fifth", PayPeriodKind::MonthlyOnDate, 5, {2024, 1, 5}}});
    const GroupList groups = read();
    EXPECT_EQ(monthDayChoices(groups, PayPeriodKind::MonthlyOnDate), (QList<qint32>{5, 20}));
    EXPECT_TRUE(monthDayChoices(groups, PayPeriodKind::Weekly).isEmpty());
    EXPECT_EQ(numbers(selectGroups(groups, PayPeriodKind::MonthlyOnDate, 5, std::nullopt)),
              (QList<qint32>{1, 4}));
    // An unticked line leaves its group out; a group without a line stays in.
    const QList<ListedGroup> shown{{QStringLiteral("  1 Fifth"), false},
                                   {QStringLiteral("  1 Fifth"), true}};
    EXPECT_EQ(numbers(selectGroups(groups, PayPeriodKind::MonthlyOnDate, 5, shown)),
              (QList<qint32>{4}));
    EXPECT_EQ(numbers(selectGroups(groups, PayPeriodKind::Weekly, 0, shown)), (QList<qint32>{2}));
}

TEST(PeriodNumberTest, WrapsRoundThePayYear) {
    struct Case {
        qint32 typed;
        qint32 highest;
        qint32 expected;
    };
    for (const Case& c : {Case{0, 52, 52}, Case{-3, 53, 53}, Case{1, 12, 1}, Case{13, 13, 13},
                          Case{14, 13, 1}, Case{27, 26, 1}}) {
        EXPECT_EQ(wrapPeriodNumber(c.typed, c.highest), c.expected) << c.typed << " " << c.highest;
    }
    EXPECT_EQ(keepYearWithin(2030, {2020, 2024}), 2024);
    EXPECT_EQ(keepYearWithin(1995, {2020, 2024}), 2020);
    EXPECT_EQ(keepYearWithin(2022, {2020, 2024}), 2022);
}

TEST(WeekdayNamesTest, ShortNamesFromTheLocaleStartWithSunday) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(shortDayNames(), (QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    struct Case {
        const char* name;
        qint32 weekday;
    };
    for (const Case& c : {Case{"Sun", 7}, Case{"Mon", 1}, Case{"Fri", 5}, Case{"Sat", 6},
                          Case{"sun", -1}, Case{"", -1}, Case{"Friday", -1}}) {
        EXPECT_EQ(WeekdayFromName(QLatin1String(c.name)), c.weekday) << c.name;
    }
    EXPECT_EQ(shortDayName(5), QLatin1String("Fri"));
    QLocale::setDefault(QLocale::c());
}

TEST_F(PayrollSelectionTest, WorksOutTheRangeAsTheDialogDoesAtStart) {
    makeYears({2023, 2024});
    makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2024, 4, 1}},
                {2, "Late", PayPeriodKind::Weekly, 0, {2024, 4, 15}},
                {3, "Fifth", PayPeriodKind::MonthlyOnDate, 5, {2024, 1, 5}},
                {4, "Twentieth", PayPeriodKind::MonthlyOnDate, 20, {2024, 1, 20}}});
    const GroupList groups = read();
    const PayrollYears years{2023, 2024};

    const ExportRange weekly = workOutExportRange(groups, years, QStringLiteral("2"), {}, kToday);
    EXPECT_EQ(weekly.year, 2024);
    EXPECT_EQ(weekly.kind, PayPeriodKind::Weekly);
    EXPECT_EQ(weekly.periodNumber, 2);
    EXPECT_EQ(weekly.dates.First, QDate(2024, 4, 8));
    EXPECT_EQ(weekly.dates.Last, QDate(2024, 4, 14));
    EXPECT_EQ(numbers(weekly.groups), QList<qint32>{1});

    RangeChoice monthly;
    monthly.kind = PayPeriodKind::MonthlyOnDate;
    monthly.periodNumber = 0;
    const ExportRange wrapped =
        workOutExportRange(groups, years, QStringLiteral("2"), monthly, kToday);
    EXPECT_EQ(wrapped.monthDay, 5);
    EXPECT_EQ(wrapped.periodNumber, 12);
    EXPECT_EQ(numbers(wrapped.groups), QList<qint32>{3});

    monthly.monthDay = 21;
    EXPECT_ANY_THROW(workOutExportRange(groups, years, QStringLiteral("2"), monthly, kToday));
    RangeChoice noGroups;
    noGroups.kind = PayPeriodKind::FourWeekly;
    EXPECT_ANY_THROW(workOutExportRange(groups, years, QStringLiteral("2"), noGroups, kToday));
}

}  // namespace
}  // namespace quelm::exporting
