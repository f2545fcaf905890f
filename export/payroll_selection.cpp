/*
 * Reads the payroll system's years and the employee groups from the data folder's tables. It then
 * supplies the choices the export dialog makes from them: which groups share a pay period kind and
 * month day, which are ticked by default, and how period and year numbers wrap or are held in
 * range. Tables are opened read-only. Each group loads its details from the detail table while
 * that table's loop points at the group's record, and its name is looked up by number in the names
 * table.
 */
#include "export/payroll_selection.h"

#include "platform/db/field.h"
#include "quelm_data/ta_table.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace quelm::exporting {

namespace {

// The day in a payroll system year whose pay year the year stands for.
constexpr int kReferenceMonth = 6;
constexpr int kReferenceDay = 14;
// Groups whose pay years start less than this many days from the first listed group's start are
// ticked by default.
constexpr qint64 kTickedWithinDays = 7;

void openReadOnly(data::TTATable& table, const QString& dataFolder, const QString& name) {
    table.SetDatabaseName(dataFolder);
    table.SetTableName(name);
    table.SetReadOnly(true);
    table.Open();
}

qint32 yearOf(data::TTATable& table) {
    return static_cast<qint32>(table.FieldByName(QStringLiteral("Year")).AsInteger());
}

bool isMonthlyByDay(qint32 kind) {
    return kind == PayPeriodKind::MonthlyOnDate || kind == PayPeriodKind::MonthlyLastDay;
}

}  // namespace

PayrollYears readPayrollYears(db::Session& session, MessageSeam& messages,
                              const QString& dataFolder) {
    data::TTATable table(session, messages);
    openReadOnly(table, dataFolder, QStringLiteral("sysyear.db"));
    PayrollYears years;
    table.Last();
    // In table order, the last record gives the highest year.
    years.highest = yearOf(table);
    // Walked back to the first record, as the table's own order has it.
    while (!table.Bof()) {
        // Overwritten on every step, so the value left when Bof is reached is the first record's.
        years.lowest = yearOf(table);
        table.Prior();
    }
    return years;
}

void readPayrollGroups(db::Session& session, MessageSeam& messages, const QString& dataFolder,
                       GroupList& groups, const TGroup::TodayFunction& today) {
    data::TTATable details(session, messages);
    data::TTATable names(session, messages);
    openReadOnly(details, dataFolder, QStringLiteral("groupdt.db"));
    openReadOnly(names, dataFolder, QStringLiteral("groupnm.db"));
    // Every detail record makes one group, in table order; a group missing from the names table
    // keeps an empty name.
    for (details.First(); !details.Eof(); details.Next()) {
        auto group = std::make_unique<TGroup>(today);
        group->DetailTable = &details;
        group->GroupNo =
            static_cast<qint32>(details.FieldByName(QStringLiteral("GroupNo")).AsInteger());
        group->LoadDetails();
        // Cleared so that no group keeps a pointer to this local table after the function returns.
        group->DetailTable = nullptr;
        if (names.FindKey({group->GroupNo})) {
            group->GroupName = names.FieldByName(QStringLiteral("GroupName")).AsString();
        }
        groups.push_back(std::move(group));
    }
}

QList<TGroup*> groupsOfKind(const GroupList& groups, qint32 kind) {
    QList<TGroup*> result;
    for (const auto& group : groups) {
        if (group->PayPeriodType == kind) {
            result.append(group.get());
        }
    }
    return result;
}

qint32 firstKindWithGroups(const GroupList& groups) {
    // Kinds are tried from Weekly to Four Weekly, so the result is the lowest kind value that has
    // a group, or kNoPayKind when none has.
    for (qint32 kind = PayPeriodKind::Weekly; kind <= PayPeriodKind::FourWeekly; ++kind) {
        if (!groupsOfKind(groups, kind).isEmpty()) {
            return kind;
        }
    }
    return kNoPayKind;
}

// Only the monthly-by-day kinds split groups by PeriodEnd. The days come in group order without
// repeats: PeriodEnd 25, 15, 25 gives 25, 15.
QList<qint32> monthDayChoices(const GroupList& groups, qint32 kind) {
    QList<qint32> days;
    if (!isMonthlyByDay(kind)) {
        return days;
    }
    for (const TGroup* group : groupsOfKind(groups, kind)) {
        if (!days.contains(group->PeriodEnd)) {
            days.append(group->PeriodEnd);
        }
    }
    return days;
}

QString groupLine(const TGroup& group) {
    // The number is padded to three places so names line up: group 7 reads "  7" before its name.
    return QStringLiteral("%1 %2").arg(group.GroupNo, 3).arg(group.GroupName);
}

QList<bool> defaultGroupTicks(const QList<TGroup*>& groups, const QDate& today) {
    QList<bool> ticks;
    QDate firstStart;
    for (TGroup* group : groups) {
        // The first group is always ticked and sets the reference start. The others are ticked
        // when their start lies within 6 days of it either way: against 1 April, 5 April ticks and
        // 8 April does not.
        const QDate start = group->GetYearInfo(today).StartDate;
        if (ticks.isEmpty()) {
            firstStart = start;
            ticks.append(true);
        } else {
            ticks.append(std::abs(firstStart.daysTo(start)) < kTickedWithinDays);
        }
    }
    return ticks;
}

QList<TGroup*> selectGroups(const GroupList& groups, qint32 kind, qint32 monthDay,
                            const std::optional<QList<ListedGroup>>& shownList) {
    QList<TGroup*> selected;
    for (TGroup* group : groupsOfKind(groups, kind)) {
        // For monthly-by-day kinds, only groups whose PeriodEnd equals monthDay take part.
        if (isMonthlyByDay(kind) && group->PeriodEnd != monthDay) {
            continue;
        }
        // A group the shown list does not name stays selected; only a listed, unticked group is
        // left out.
        if (shownList) {
            const auto listed =
                std::find_if(shownList->begin(), shownList->end(),
                             [&](const ListedGroup& l) { return l.groupNo == group->GroupNo; });
            if (listed != shownList->end() && !listed->ticked) {
                continue;
            }
        }
        selected.append(group);
    }
    return selected;
}

TPayYearInfo referenceYearInfo(TGroup& group, qint32 year) {
    return group.GetYearInfo(QDate(year, kReferenceMonth, kReferenceDay));
}

// Steps below 1 wrap to the highest period and steps past it go back to 1, so with 12 periods, 0
// gives 12 and 13 gives 1.
qint32 wrapPeriodNumber(qint32 number, qint32 highest) {
    if (number < 1) {
        return highest;
    }
    return number > highest ? 1 : number;
}

// Unlike period numbers, years are held at the ends of the payroll system's range rather than
// wrapped.
qint32 keepYearWithin(qint32 year, const PayrollYears& years) {
    if (year > years.highest) {
        return years.highest;
    }
    return year < years.lowest ? years.lowest : year;
}

// Sunday comes first, matching WeekdayOfDayNumber's 0 for Sunday; QLocale numbers Sunday 7.
QStringList shortDayNames() {
    const QLocale locale;
    QStringList names{locale.dayName(7, QLocale::ShortFormat)};
    for (int day = 1; day <= 6; ++day) {
        names.append(locale.dayName(day, QLocale::ShortFormat));
    }
    return names;
}

QString shortDayName(qint32 weekday) {
    return QLocale().dayName(weekday, QLocale::ShortFormat);
}

qint32 WeekdayFromName(const QString& name) {
    // indexOf gives -1 for an unknown name, so position 0 means not found. Position 1 is Sunday,
    // which becomes 7, and positions 2..7 become Monday 1 .. Saturday 6.
    const qsizetype position = shortDayNames().indexOf(name) + 1;
    if (position == 0) {
        return -1;
    }
    return position == 1 ? 7 : static_cast<qint32>(position - 1);
}

}  // namespace quelm::exporting
