#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kHistoryUsage[] =
    "history [RUN] [--json] | history RUN --pdf FILE [--page-size a4|letter]";
inline constexpr char kUndoUsage[] = "undo [RUN] [--dry-run] [--yes] [--json]";

// quelm-payroll history: the runs of the posting journal of the settings' company, newest first,
// or one run's changes; each applied run is checked against what the company holds now. With
// --pdf, one run's printable report.
int runHistoryCommand(const QStringList& arguments);

// The PDF report lays out text, which takes a (windowless) GUI application object.
bool historyWritesPdf(const QStringList& arguments);

// quelm-payroll undo: takes back a run (default: the newest applied one that is not an undo) as a
// run of its own; on a terminal it shows what it would change and asks first, unless --yes.
// Exit 0 all lines restored, 1 some refused (changed since), 2 an error or a no (nothing changed).
int runUndoCommand(const QStringList& arguments);

}  // namespace quelm::cli
