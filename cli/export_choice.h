#pragma once

#include "export/payroll_selection.h"

#include <QString>

namespace quelm {
class MessageSeam;
}

namespace quelm::db {
class Session;
}

namespace quelm::cli {

// The export command's way of choosing the period as the export dialog does: the payroll system
// year, the pay period kind by name, the month day and the period number, each defaulting to what
// the dialog shows at start.

// "weekly", "biweekly", "monthly-date", "monthly-lastday", "calendar", "four-weekly": the kinds
// 0..5; an unknown name is an Error.
qint32 payKindNamed(const QString& name);

// The groups and years of the data folder, and the range worked out from them. The groups stay
// owned here for as long as the export uses them.
struct DialogChoice {
    exporting::GroupList groups;
    exporting::ExportRange range;
};

// Reads "sysyear.db", "groupdt.db" and "groupnm.db" as the dialog does and works out the range;
// `groupNumbers`, when given, replaces the ticks of the group list. Failures of the tables are
// Errors with the dialog's texts in front.
DialogChoice chooseAsTheDialogDoes(db::Session& session, MessageSeam& messages,
                                   const QString& dataFolder, const QString& savedPeriodNumber,
                                   const exporting::RangeChoice& choice,
                                   const std::optional<QList<qint32>>& groupNumbers);

}  // namespace quelm::cli
