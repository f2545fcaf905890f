#pragma once

#include <QStringList>

namespace quelm::cli {

// "register [--unregister] LIBRARY" is the platform's registration tool for self-registering
// libraries: it loads LIBRARY by its path, calls its DllRegisterServer (or DllUnregisterServer)
// and reports the outcome as one "information: ..." or "error: ..." line, exit 0 or 2.
int runRegisterCommand(const QStringList& arguments);

inline constexpr char kRegisterUsage[] = "register [--unregister] LIBRARY";

}  // namespace quelm::cli
