/*
 * Turns a choice of year, pay period kind, month day, period number and group ticks into the pay
 * year, the period dates and the groups to export. workOutExportRange fills each value the command
 * line leaves out as the dialog shows it at start, then hands a PeriodChoice to choosePeriod,
 * which the dialog also calls with its controls' values. Groups of the kind are checked for a
 * usable PeriodEnd before any period is worked out.
 */
#include "export/period_choice.h"

#include "common/error.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace quelm::exporting {

namespace {

// Precondition: ofKind is not empty, which both callers check first. A number matching no group of
// the kind, or no number at all, falls back to the first group.
TGroup* referenceGroup(const QList<TGroup*>& ofKind, const std::optional<qint32>& number) {
    if (number) {
        const auto found = std::find_if(ofKind.begin(), ofKind.end(),
                                        [&](const TGroup* g) { return g->GroupNo == *number; });
        if (found != ofKind.end()) {
            return *found;
        }
    }
    return ofKind.front();
}

// The saved period number is text: "12" gives 12, while text toInt cannot read, such as "1a", is
// an Error that quotes it.
qint32 savedNumber(const QString& saved) {
    bool isNumber = false;
    const qint32 number = saved.toInt(&isNumber);
    if (!isNumber) {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(saved));
    }
    return number;
}

QString dayText(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The system year and the period number of the reference group's pay year that hold `day`.
std::pair<qint32, qint32> periodHolding(TGroup& reference, qint32 monthDay, const QDate& day,
                                        const PayrollYears& years) {
    // A pay year may begin on the last day of its year's last period, so the day's own pay year
    // is not enough; a year before the group's first pay year gives that first one again, so the
    // latest year holding the day is its own.
    for (qint32 year = day.year() + 1; year >= day.year() - 1; --year) {
        const TPayYearInfo payYear = referenceYearInfo(reference, year);
        // A year for which MaxPeriodNumber gives nothing scans no periods, and the search moves on
        // to the year before.
        const qint32 highest = MaxPeriodNumber(reference.PayPeriodType, payYear).value_or(0);
        for (qint32 number = 1; number <= highest; ++number) {
            const TPeriodDates dates =
                PeriodDates(reference.PayPeriodType, monthDay, number, payYear.StartDate);
            if (dates.First > day || day > dates.Last) {
                continue;
            }
            // The period is found before the year is checked. So a day held by a pay year outside
            // the table is reported as that, not as a day that no period holds.
            if (year != keepYearWithin(year, years)) {
                throw Error(QStringLiteral("%1 is in the pay year of %2, which the payroll year "
                                           "table sysyear.db does not hold (years %3 to %4)")
                                .arg(dayText(day))
                                .arg(year)
                                .arg(years.lowest)
                                .arg(years.highest));
            }
            return {year, number};
        }
    }
    throw Error(QStringLiteral("no period of group %1 (%2) holds %3: its pay years start on %4")
                    .arg(reference.GroupNo)
                    .arg(payPeriodCaption(reference.PayPeriodType), dayText(day),
                         dayText(reference.PayStartDate)));
}

}  // namespace

// Only Monthly (LastDay) groups can fault. For them a PeriodEnd of 0 or 8 is refused, and 1 to 7
// passes.
std::optional<QString> periodEndFault(const TGroup& group) {
    if (group.PayPeriodType != PayPeriodKind::MonthlyLastDay ||
        (group.PeriodEnd >= 1 && group.PeriodEnd <= 7)) {
        return std::nullopt;
    }
    return QStringLiteral(
               "group %1 is paid %2, but its day (PeriodEnd) %3 is not a weekday "
               "1 (Monday) to 7 (Sunday); correct the group in Quelm")
        .arg(group.GroupNo)
        .arg(payPeriodCaption(group.PayPeriodType))
        .arg(group.PeriodEnd);
}

void checkPeriodEnds(const QList<TGroup*>& groups) {
    for (const TGroup* group : groups) {
        if (const auto fault = periodEndFault(*group)) {
            throw Error(*fault);
        }
    }
}

// The first asked number missing from the table's group numbers is the Error. Its message lists
// every known number, or "none" for an empty table.
void checkGroupsExist(const QList<qint32>& asked, const GroupList& groups) {
    QStringList known;
    for (const auto& group : groups) {
        known.append(QString::number(group->GroupNo));
    }
    for (const qint32 number : asked) {
        if (!known.contains(QString::number(number))) {
            throw Error(QStringLiteral("group %1 does not exist (groups: %2)")
                            .arg(number)
                            .arg(known.isEmpty() ? QStringLiteral("none")
                                                 : known.join(QStringLiteral(", "))));
        }
    }
}

ChosenPeriod choosePeriod(const GroupList& groups, const PeriodChoice& choice) {
    const QList<TGroup*> ofKind = groupsOfKind(groups, choice.kind);
    if (ofKind.isEmpty()) {
        throw Error(QStringLiteral("No group has the pay period kind %1").arg(choice.kind));
    }
    checkPeriodEnds(ofKind);
    ChosenPeriod chosen;
    // The pay year comes from the reference group alone, while the exported groups come from
    // selectGroups. A highest period number that MaxPeriodNumber cannot give is taken as 1.
    chosen.yearInfo =
        referenceYearInfo(*referenceGroup(ofKind, choice.referenceGroup), choice.year);
    chosen.highestPeriodNumber = MaxPeriodNumber(choice.kind, chosen.yearInfo).value_or(1);
    // With wrapping, a highest number of 12 turns 0 into 12 and 13 into 1. Without it, the number
    // reaches PeriodDates unchanged.
    chosen.periodNumber = choice.wrapNumber
                              ? wrapPeriodNumber(choice.periodNumber, chosen.highestPeriodNumber)
                              : choice.periodNumber;
    chosen.dates =
        PeriodDates(choice.kind, choice.monthDay, chosen.periodNumber, chosen.yearInfo.StartDate);
    chosen.groups = selectGroups(groups, choice.kind, choice.monthDay, choice.shownList);
    return chosen;
}

ExportRange workOutExportRange(const GroupList& groups, const PayrollYears& years,
                               const QString& savedPeriodNumber, const RangeChoice& choice,
                               const QDate& today) {
    // Asked group numbers are checked before anything else, so an unknown group is reported even
    // when the kind would also fail.
    if (choice.groupNumbers) {
        checkGroupsExist(*choice.groupNumbers, groups);
    }
    ExportRange range;
    PeriodChoice shown;
    range.year = shown.year = keepYearWithin(choice.year.value_or(years.highest), years);
    range.kind = shown.kind = choice.kind.value_or(firstKindWithGroups(groups));
    const QList<TGroup*> ofKind = groupsOfKind(groups, range.kind);
    if (ofKind.isEmpty()) {
        throw Error(QStringLiteral("No group has the pay period kind %1").arg(range.kind));
    }
    checkPeriodEnds(ofKind);
    const QList<qint32> days = monthDayChoices(groups, range.kind);
    // Only monthly-by-day kinds have month days; for the others monthDay stays 0. An asked day
    // must be the PeriodEnd of some group of the kind.
    if (!days.isEmpty()) {
        range.monthDay = shown.monthDay = choice.monthDay.value_or(days.front());
        if (!days.contains(range.monthDay)) {
            throw Error(QStringLiteral("No group of this kind ends its period on day %1")
                            .arg(range.monthDay));
        }
    }
    if (choice.holding) {
        // The holding day is searched in the first group of the kind. choosePeriod uses the same
        // group, because shown.referenceGroup is left empty.
        const auto [year, number] =
            periodHolding(*ofKind.front(), range.monthDay, *choice.holding, years);
        range.year = shown.year = year;
        shown.periodNumber = number;
    } else {
        shown.periodNumber =
            choice.periodNumber ? *choice.periodNumber : savedNumber(savedPeriodNumber);
    }
    // The list is built as the dialog shows it: with one group of the kind it stays hidden unless
    // groups were asked for. Asked numbers tick exactly those groups; otherwise defaultGroupTicks
    // decides for each line, in group order.
    if (choice.groupNumbers || ofKind.size() > 1) {
        const QList<bool> ticks = defaultGroupTicks(ofKind, today);
        shown.shownList.emplace();
        for (qsizetype i = 0; i < ofKind.size(); ++i) {
            const qint32 number = ofKind.at(i)->GroupNo;
            shown.shownList->append({number, choice.groupNumbers
                                                 ? choice.groupNumbers->contains(number)
                                                 : ticks.at(i)});
        }
    }
    // shown.wrapNumber keeps its default, so a saved or asked number outside the pay year wraps.
    range.chosen = choosePeriod(groups, shown);
    return range;
}

DialogRange readExportRange(db::Session& session, MessageSeam& messages, const QString& dataFolder,
                            const QString& savedPeriodNumber, const RangeChoice& choice,
                            const QDate& today) {
    PayrollYears years;
    // A std::exception from either table read becomes an Error with the dialog's prefix. Groups
    // read before a failure go away with read.
    try {
        years = readPayrollYears(session, messages, dataFolder);
    } catch (const std::exception& error) {
        throw Error(QStringLiteral("Payroll SysYear DB Exception: ") +
                    QString::fromUtf8(error.what()));
    }
    DialogRange read;
    try {
        // Each group's today function returns the given day, so the groups see the same today as
        // the rest of this call.
        readPayrollGroups(session, messages, dataFolder, read.groups, [today] { return today; });
    } catch (const std::exception& error) {
        throw Error(QStringLiteral("Payroll GroupDT/NM DB Exception: ") +
                    QString::fromUtf8(error.what()));
    }
    read.range = workOutExportRange(read.groups, years, savedPeriodNumber, choice, today);
    return read;
}

}  // namespace quelm::exporting
