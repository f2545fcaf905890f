#pragma once

#include "export/group.h"
#include "export/pay_periods.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quelm {
class MessageSeam;
}

namespace quelm::db {
class Session;
}

namespace quelm::exporting {

// What the export dialog chooses from: the payroll system years, the groups and their pay period
// kinds. Shared by the dialog and the command line; export/period_choice.h makes the choice.

// No kind chosen (no kind button selected).
inline constexpr qint32 kNoPayKind = -99;
// The payroll system years a user can pick.
inline constexpr qint32 kFirstSystemYear = 1990;
inline constexpr qint32 kLastSystemYear = 2089;

using GroupList = std::vector<std::unique_ptr<TGroup>>;

// The first and the last Year of the payroll year table "sysyear.db".
struct PayrollYears {
    qint32 lowest = 0;
    qint32 highest = 0;
};

// Reads "sysyear.db" of the data folder: the last record's Year is the highest, the first one's
// the lowest. A table that cannot be read throws.
PayrollYears readPayrollYears(db::Session& session, MessageSeam& messages,
                              const QString& dataFolder);
// Appends every group of "groupdt.db" in table order, named from "groupnm.db". A failure throws,
// keeping the groups read before it.
void readPayrollGroups(db::Session& session, MessageSeam& messages, const QString& dataFolder,
                       GroupList& groups, const TGroup::TodayFunction& today);

// The groups of a kind, in group order.
QList<TGroup*> groupsOfKind(const GroupList& groups, qint32 kind);
// The first kind, in the order Weekly .. Four Weekly, that a group has; kNoPayKind when none.
qint32 firstKindWithGroups(const GroupList& groups);
// The PeriodEnd of every group of a monthly-by-day kind, in group order, each value once.
QList<qint32> monthDayChoices(const GroupList& groups, qint32 kind);

// A group's line in the group list: the number right-aligned in three places, a blank, the name.
QString groupLine(const TGroup& group);
// Which lines of the group list start ticked: the first, and each whose pay year for today starts
// less than 7 days from the first one's.
QList<bool> defaultGroupTicks(const QList<TGroup*>& groups, const QDate& today);
// A group list line as shown: the group it stands for and its tick.
struct ListedGroup {
    qint32 groupNo = 0;
    bool ticked = false;
};
// The groups to export: those of the kind (for the monthly-by-day kinds only those ending on the
// month day) that the shown list, if any, does not leave unticked. The first line of a group
// decides; a group without a line stays in.
QList<TGroup*> selectGroups(const GroupList& groups, qint32 kind, qint32 monthDay,
                            const std::optional<QList<ListedGroup>>& shownList);

// The pay year of payroll system year `year`: the reference group's pay year holding 14 June.
TPayYearInfo referenceYearInfo(TGroup& group, qint32 year);
// A period number below 1 becomes the highest, one above the highest becomes 1.
qint32 wrapPeriodNumber(qint32 number, qint32 highest);
// A year kept within the years of the year table.
qint32 keepYearWithin(qint32 year, const PayrollYears& years);

// The system's short day names, starting with Sunday (an English system: Sun, Mon, .. Sat).
QStringList shortDayNames();
// The short name of a weekday 1 Monday .. 7 Sunday.
QString shortDayName(qint32 weekday);
// The weekday 1 Monday .. 7 Sunday that a short day name stands for; -1 for any other text.
qint32 WeekdayFromName(const QString& name);

}  // namespace quelm::exporting
