#pragma once

#include <QStringList>

namespace quelm::cli {

// "pass FILE [--save-errors OUT]" posts a payroll export file as the link does, without windows:
// status and progress on stderr, boxes as "error: ..." lines, the refused lines on stdout and in
// OUT. Ctrl-C cancels after the line being posted.
int runPassCommand(const QStringList& arguments);

inline constexpr char kPassUsage[] = "pass FILE [--save-errors OUT]";

}  // namespace quelm::cli
