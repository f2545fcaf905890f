/*
 * Tests group and period selection for the payroll export. They read system years and groups from
 * the data folder, tick groups by default, list month days, and select groups by shown lines. They
 * also wrap period numbers, look up locale weekday names, and work out the export range with its
 * failures and error texts. Fixture tests build tables with PayrollDataTest and read groups
 * through readPayrollGroups with a fixed today. The resulting list then feeds the selection
 * functions, whose results are compared by group number.
 */
#include "export/payroll_selection.h"

#include "export/period_choice.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/export/payroll_data_fixture.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

namespace quelm::exporting {
namespace {

using testing::GroupSpec;

// 1 June 2024 is fixed so that default year and period choices never depend on the clock.
const QDate kToday(2024, 6, 1);

class PayrollSelectionTest : public testing::PayrollDataTest {
protected:
    GroupList read() {
        GroupList groups;
        // The last argument supplies today's date to the reader in place of the system clock.
        readPayrollGroups(session, messages, folder(), groups, [] { return kToday; });
        return groups;
    }
    // Group numbers in list order, so a selection can be compared as plain numbers.
    static QList<qint32> numbers(const QList<TGroup*>& groups) {
        QList<qint32> result;
        for (const TGroup* group : groups) {
            result.append(group->GroupNo);
        }
        return result;
    }

    // The readers are handed this seam for any message they raise while reading.
    ScriptedMessageSeam messages;
};

TEST_F(PayrollSelectionTest, ReadsTheYearsAndTheNamedGroupsInTableOrder) {
    makeYears({2022, 2023, 2024});
    makeGroups({{7, "Night shift", PayPeriodKind::FourWeekly, 0, {2024, 4, 1}},
                {2, "Office", PayPeriodKind::MonthlyOnDate, 20, {2024, 4, 1}}});
    // Group 2 keeps its detail row but loses its name row.
    execute(QStringLiteral("groupnm.db"), QStringLiteral("DELETE FROM groupnm WHERE GroupNo = 2"));
    const PayrollYears years = readPayrollYears(session, messages, folder());
    EXPECT_EQ(years.lowest, 2022);
    EXPECT_EQ(years.highest, 2024);
    const GroupList groups = read();
    // Groups come back in detail-table order by number, so group 2 comes before group 7 although 7
    // was made first.
    ASSERT_EQ(groups.size(), 2u);
    // The detail table is keyed on the number; a group without a name record has none.
    EXPECT_EQ(groupLine(*groups[0]), QStringLiteral("  2 "));
    EXPECT_EQ(groups[0]->PeriodEnd, 20);
    EXPECT_EQ(groupLine(*groups[1]), QStringLiteral("  7 Night shift"));
    EXPECT_EQ(groups[1]->PayPeriodType, PayPeriodKind::FourWeekly);
}

TEST_F(PayrollSelectionTest, AMissingNameTableKeepsNoGroupAndThrows) {
    makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2024, 4, 1}}});
    // The detail table is still there, but without the name table the read fails and none of the
    // details already read stay in the list.
    QFile::remove(path(QStringLiteral("data/groupnm.db")));
    GroupList groups;
    EXPECT_ANY_THROW(readPayrollGroups(session, messages, folder(), groups, [] { return kToday; }));
    EXPECT_TRUE(groups.empty());
}

TEST_F(PayrollSelectionTest, TicksGroupsWhosePayYearStartsWithinAWeekOfTheFirst) {
    // Measured from group 1's start on 1 April: 4 April (+3 days) and 26 March (−6) are ticked,
    // while 9 April (+8) and 25 March (−7) are not.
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
    // The day 5 is shared by two groups but is listed once; weekly groups have no month day at
    // all.
    EXPECT_EQ(monthDayChoices(groups, PayPeriodKind::MonthlyOnDate), (QList<qint32>{5, 20}));
    EXPECT_TRUE(monthDayChoices(groups, PayPeriodKind::Weekly).isEmpty());
    // With no shown list, every group of that kind and day is taken.
    EXPECT_EQ(numbers(selectGroups(groups, PayPeriodKind::MonthlyOnDate, 5, std::nullopt)),
              (QList<qint32>{1, 4}));
    // An unticked line leaves its group out; a group without a line stays in.
    const QList<ListedGroup> shown{{1, false}, {1, true}};
    // Group 1 has both an unticked and a ticked line and is still left out; group 4 has no line
    // and stays.
    EXPECT_EQ(numbers(selectGroups(groups, PayPeriodKind::MonthlyOnDate, 5, shown)),
              (QList<qint32>{4}));
    // Group 2 is weekly and has no line in the list, so it is kept.
    EXPECT_EQ(numbers(selectGroups(groups, PayPeriodKind::Weekly, 0, shown)), (QList<qint32>{2}));
}

TEST(PeriodNumberTest, WrapsRoundThePayYear) {
    struct Case {
        qint32 typed;
        qint32 highest;
        qint32 expected;
    };
    // Below 1 wraps to the highest number (0 → 52, −3 → 53), and above it wraps to 1 (14 of 13, 27
    // of 26). Numbers within range stay as typed.
    for (const Case& c : {Case{0, 52, 52}, Case{-3, 53, 53}, Case{1, 12, 1}, Case{13, 13, 13},
                          Case{14, 13, 1}, Case{27, 26, 1}}) {
        EXPECT_EQ(wrapPeriodNumber(c.typed, c.highest), c.expected) << c.typed << " " << c.highest;
    }
    // Years outside the table's range are clamped to its nearest end.
    EXPECT_EQ(keepYearWithin(2030, {2020, 2024}), 2024);
    EXPECT_EQ(keepYearWithin(1995, {2020, 2024}), 2020);
    EXPECT_EQ(keepYearWithin(2022, {2020, 2024}), 2022);
}

TEST(WeekdayNamesTest, ShortNamesFromTheLocaleStartWithSunday) {
    // The UK English locale gives three-letter short names, and the list begins with Sunday.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(shortDayNames(), (QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    struct Case {
        const char* name;
        qint32 weekday;
    };
    // Sunday is 7 and Monday is 1. Matching is exact: a different case, an empty name or a full
    // name gives −1.
    for (const Case& c : {Case{"Sun", 7}, Case{"Mon", 1}, Case{"Fri", 5}, Case{"Sat", 6},
                          Case{"sun", -1}, Case{"", -1}, Case{"Friday", -1}}) {
        EXPECT_EQ(WeekdayFromName(QLatin1String(c.name)), c.weekday) << c.name;
    }
    EXPECT_EQ(shortDayName(5), QLatin1String("Fri"));
    // The default locale is restored so that later tests don't format dates in English.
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

    // Period 2 of group 1, whose year starts on Monday 1 April, runs from 8 to 14 April. Group 2's
    // year starts two weeks later, and it is not chosen.
    const ExportRange weekly = workOutExportRange(groups, years, QStringLiteral("2"), {}, kToday);
    EXPECT_EQ(weekly.year, 2024);
    EXPECT_EQ(weekly.kind, PayPeriodKind::Weekly);
    EXPECT_EQ(weekly.chosen.periodNumber, 2);
    EXPECT_EQ(weekly.chosen.dates.First, QDate(2024, 4, 8));
    EXPECT_EQ(weekly.chosen.dates.Last, QDate(2024, 4, 14));
    EXPECT_EQ(numbers(weekly.chosen.groups), QList<qint32>{1});

    RangeChoice monthly;
    monthly.kind = PayPeriodKind::MonthlyOnDate;
    monthly.periodNumber = 0;
    const ExportRange wrapped =
        workOutExportRange(groups, years, QStringLiteral("2"), monthly, kToday);
    EXPECT_EQ(wrapped.monthDay, 5);
    EXPECT_EQ(wrapped.chosen.periodNumber, 12);
    EXPECT_EQ(numbers(wrapped.chosen.groups), QList<qint32>{3});

    monthly.monthDay = 21;
    // No group is paid on day 21, so the range can't be worked out.
    EXPECT_ANY_THROW(workOutExportRange(groups, years, QStringLiteral("2"), monthly, kToday));
    RangeChoice noGroups;
    noGroups.kind = PayPeriodKind::FourWeekly;
    // No group is paid four-weekly, so this fails as well.
    EXPECT_ANY_THROW(workOutExportRange(groups, years, QStringLiteral("2"), noGroups, kToday));
}

TEST_F(PayrollSelectionTest, TheChoiceFollowsTheSelectedLinesGroupAndKeepsATypedNumberWhenAsked) {
    makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2024, 4, 1}},
                {2, "Late", PayPeriodKind::Weekly, 0, {2024, 4, 15}}});
    const GroupList groups = read();
    PeriodChoice choice;
    choice.year = 2024;
    choice.kind = PayPeriodKind::Weekly;
    choice.periodNumber = 54;
    choice.shownList = QList<ListedGroup>{{1, true}, {2, false}};
    // Weekly 54 wraps to 1, and only the ticked group 1 is chosen, so the period starts on its
    // year start of 1 April.
    ChosenPeriod chosen = choosePeriod(groups, choice);
    EXPECT_EQ(chosen.periodNumber, 1);
    EXPECT_EQ(chosen.dates.First, QDate(2024, 4, 1));
    EXPECT_EQ(numbers(chosen.groups), QList<qint32>{1});

    choice.referenceGroup = 2;
    choice.wrapNumber = false;
    // Group 2's year starts 15 April. Unwrapped, period 54 begins 53 weeks (371 days) later, on 21
    // April 2025.
    chosen = choosePeriod(groups, choice);
    EXPECT_EQ(chosen.yearInfo.StartDate, QDate(2024, 4, 15));
    EXPECT_EQ(chosen.periodNumber, 54);
    EXPECT_EQ(chosen.dates.First, QDate(2025, 4, 21));
}

TEST_F(PayrollSelectionTest, GroupsAskedForMustExistAndLastDayGroupsNeedAWeekday) {
    makeYears({2024});
    makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2024, 4, 1}},
                {3, "Fridays", PayPeriodKind::MonthlyLastDay, 5, {2024, 1, 26}},
                {4, "Bad", PayPeriodKind::MonthlyLastDay, 8, {2024, 1, 26}}});
    const GroupList groups = read();
    // Existence doesn't depend on the order in which groups are asked for.
    EXPECT_NO_THROW(checkGroupsExist({4, 1}, groups));
    EXPECT_EQ(quelm::testing::errorTextOf([&] {
                  checkGroupsExist({1, 77}, groups);
              }),
              QLatin1String("group 77 does not exist (groups: 1, 3, 4)"));
    EXPECT_EQ(quelm::testing::errorTextOf([] { checkGroupsExist({77}, GroupList()); }),
              QLatin1String("group 77 does not exist (groups: none)"));

    struct Case {
        qint32 kind;
        qint32 day;
        bool fault;
    };
    // A last-day group's PeriodEnd must be a weekday from 1 to 7. PeriodEnd isn't checked this way
    // for the other kinds, even at 31 or 20.
    for (const Case& c :
         {Case{PayPeriodKind::MonthlyLastDay, 0, true},
          Case{PayPeriodKind::MonthlyLastDay, 1, false},
          Case{PayPeriodKind::MonthlyLastDay, 7, false},
          Case{PayPeriodKind::MonthlyLastDay, 8, true},
          Case{PayPeriodKind::MonthlyLastDay, -1, true},
          Case{PayPeriodKind::MonthlyOnDate, 31, false}, Case{PayPeriodKind::Weekly, 20, false}}) {
        TGroup group;
        group.PayPeriodType = c.kind;
        group.PeriodEnd = c.day;
        EXPECT_EQ(periodEndFault(group).has_value(), c.fault) << c.kind << " " << c.day;
    }
    RangeChoice lastDay;
    lastDay.kind = PayPeriodKind::MonthlyLastDay;
    // Group 3's day 5 is valid, but group 4's day 8 makes the last-day range fail with group 4's
    // own message.
    EXPECT_EQ(quelm::testing::errorTextOf([&] {
                  workOutExportRange(groups, {2024, 2024}, QStringLiteral("1"), lastDay, kToday);
              }),
              QLatin1String("group 4 is paid Monthly (LastDay), but its day (PeriodEnd) 8 is not "
                            "a weekday 1 (Monday) to 7 (Sunday); correct the group in Quelm"));
}

// A day picks the period holding it and the system year of that period's pay year, at the edges
// of periods and pay years too; a day no period holds, or in a year the table lacks, is refused.
TEST_F(PayrollSelectionTest, ADayChoosesThePeriodHoldingItAndItsYear) {
    makeYears({2023, 2024});
    makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2023, 4, 3}},
                {3, "Fifth", PayPeriodKind::MonthlyOnDate, 5, {2024, 1, 5}}});
    const GroupList groups = read();
    const PayrollYears years{2023, 2024};
    struct Case {
        qint32 kind;
        QDate day;
        qint32 year;
        qint32 period;
        QDate first;
        QDate last;
    };
    // Group 1's years start 3 April 2023; 52 weeks on, 1 April 2024 opens the 2024 pay year. 31
    // December 2024 is week 40, which ends in 2025 but still belongs to pay year 2024. Monthly
    // periods on the 5th run from the 6th to the next 5th, so period 12 of 2024 ends on 5 January
    // 2025.
    const Case cases[] = {
        {PayPeriodKind::Weekly, {2023, 4, 3}, 2023, 1, {2023, 4, 3}, {2023, 4, 9}},
        {PayPeriodKind::Weekly, {2023, 4, 9}, 2023, 1, {2023, 4, 3}, {2023, 4, 9}},
        {PayPeriodKind::Weekly, {2023, 4, 10}, 2023, 2, {2023, 4, 10}, {2023, 4, 16}},
        {PayPeriodKind::Weekly, {2024, 3, 31}, 2023, 52, {2024, 3, 25}, {2024, 3, 31}},
        {PayPeriodKind::Weekly, {2024, 4, 1}, 2024, 1, {2024, 4, 1}, {2024, 4, 7}},
        {PayPeriodKind::Weekly, {2024, 12, 31}, 2024, 40, {2024, 12, 30}, {2025, 1, 5}},
        {PayPeriodKind::MonthlyOnDate, {2024, 2, 5}, 2024, 1, {2024, 1, 6}, {2024, 2, 5}},
        {PayPeriodKind::MonthlyOnDate, {2024, 2, 6}, 2024, 2, {2024, 2, 6}, {2024, 3, 5}},
        {PayPeriodKind::MonthlyOnDate, {2025, 1, 5}, 2024, 12, {2024, 12, 6}, {2025, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        RangeChoice choice;
        choice.kind = c.kind;
        choice.holding = c.day;
        choice.periodNumber = 9;  // the day's period, not this one
        const ExportRange range =
            workOutExportRange(groups, years, QStringLiteral("2"), choice, kToday);
        EXPECT_EQ(range.year, c.year);
        EXPECT_EQ(range.chosen.periodNumber, c.period);
        EXPECT_EQ(range.chosen.dates.First, c.first);
        EXPECT_EQ(range.chosen.dates.Last, c.last);
    }

    // 2 April 2023 comes before any pay year start. 31 March 2025 is 52 weeks after 1 April 2024,
    // so it opens pay year 2025, which sysyear.db lacks.
    const struct {
        QDate day;
        const char* error;
    } refused[] = {
        {{2023, 4, 2},
         "no period of group 1 (Weekly) holds 02/04/2023: its pay years start on "
         "03/04/2023"},
        {{2025, 3, 31},
         "31/03/2025 is in the pay year of 2025, which the payroll year table sysyear.db does "
         "not hold (years 2023 to 2024)"},
    };
    for (const auto& c : refused) {
        RangeChoice choice;
        choice.holding = c.day;
        EXPECT_EQ(quelm::testing::errorTextOf([&] {
                      workOutExportRange(groups, years, QStringLiteral("2"), choice, kToday);
                  }),
                  QLatin1String(c.error));
    }
}

}  // namespace
}  // namespace quelm::exporting
