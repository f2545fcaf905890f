#pragma once

#include "export/payroll_selection.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quelm {
class MessageSeam;
}

namespace quelm::db {
class Session;
}

namespace quelm::exporting {

// The one choice of an export's period and groups, made the same way for the export dialog and
// the command line: the dialog passes what its controls show, the command line what the dialog
// shows at start with any option given instead.

struct PeriodChoice {
    qint32 year = 0;
    qint32 kind = kNoPayKind;
    qint32 monthDay = 0;
    qint32 periodNumber = 1;
    // False while the dialog's dates are specified: the number is taken as it stands.
    bool wrapNumber = true;
    // The group list as shown; none when it is hidden (a single group of the kind).
    std::optional<QList<ListedGroup>> shownList;
    // The group of the list's selected line; none: the first group of the kind.
    std::optional<qint32> referenceGroup;
};

struct ChosenPeriod {
    TPayYearInfo yearInfo;
    qint32 highestPeriodNumber = 1;
    qint32 periodNumber = 0;
    TPeriodDates dates;
    QList<TGroup*> groups;
};

// The reference group's pay year for the year, the period number kept within it, the period's
// dates and the groups to export. A kind without groups, or a Monthly (LastDay) group whose day
// is no weekday, is an Error.
ChosenPeriod choosePeriod(const GroupList& groups, const PeriodChoice& choice);

// Why a group cannot be given periods: a Monthly (LastDay) group's PeriodEnd must be a weekday
// 1 (Monday) .. 7 (Sunday). None for every other group.
std::optional<QString> periodEndFault(const TGroup& group);
// Throws the fault of the first such group.
void checkPeriodEnds(const QList<TGroup*>& groups);

// Asked group numbers that are not in the group table are an Error listing the groups there are.
void checkGroupsExist(const QList<qint32>& asked, const GroupList& groups);

// The command line's choice: each value, when not given, as the dialog shows it at start.
struct RangeChoice {
    std::optional<qint32> year;
    std::optional<qint32> kind;
    std::optional<qint32> monthDay;
    std::optional<qint32> periodNumber;
    // Replaces the ticks of the group list: exactly these groups of the kind are ticked.
    std::optional<QList<qint32>> groupNumbers;
    // Replaces the year and the period number: the period of the reference group's pay year
    // that holds this day.
    std::optional<QDate> holding;
};
struct ExportRange {
    qint32 year = 0;
    qint32 kind = kNoPayKind;
    qint32 monthDay = 0;
    ChosenPeriod chosen;
};
// Defaults: the highest year, the first kind that has groups, the first month day, the saved
// period number and the groups the dialog ticks. A choice that matches no group, a group number
// that is not in the table, and a day no period holds or whose pay year is not among the years
// are Errors.
ExportRange workOutExportRange(const GroupList& groups, const PayrollYears& years,
                               const QString& savedPeriodNumber, const RangeChoice& choice,
                               const QDate& today);

// Reads the years and the groups of the data folder as the dialog does and works out the range.
// Failures of the tables are Errors with the dialog's texts in front.
struct DialogRange {
    GroupList groups;
    ExportRange range;
};
DialogRange readExportRange(db::Session& session, MessageSeam& messages, const QString& dataFolder,
                            const QString& savedPeriodNumber, const RangeChoice& choice,
                            const QDate& today);

}  // namespace quelm::exporting
