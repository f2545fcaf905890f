#pragma once

#include <QStringList>

namespace quelm::cli {

// "gui --data DIR" does what the Quelm main program's payroll menu item does: loads the export
// library Ostrum by bare name and calls its DoPayroll with the data folder, which shows the export
// dialog and returns once it has closed. Without --data the folder is the one quelm.ini names
// ("DatabaseEngine" / "DBPath"), so that a menu entry opens the dialog. "gui --link-setup" loads
// the link library Vantrel and calls its LinkSetup, which shows the link's setup dialog. Exit 0
// when the library was called, 2 when it could not be loaded, when the data folder is not named or
// does not exist or when there is no display to show the dialog on (each said before any window
// opens).
int runGuiCommand(const QStringList& arguments);

inline constexpr char kGuiCommandName[] = "gui";
inline constexpr char kGuiUsage[] = "gui [--data DIR | --link-setup]";

}  // namespace quelm::cli
