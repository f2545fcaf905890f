/*
 * Loads the link library by name for each of the two hand-offs; a failed load is reported in an
 * error box and ends the call. Each function keeps its DeliverableLibrary local for the whole
 * call, so the entry point is only used while it is held. The payroll hand-off looks up its text
 * entry point itself and passes the file name in the system's file-name encoding, while setup goes
 * through callExport.
 */
#include "export/link_hand_off.h"

#include "common/error.h"
#include "common/export_abi.h"
#include "platform/library/deliverable_library.h"
#include "platform/library/export_call.h"
#include "platform/ui/message_seam.h"

#include <QFile>

namespace quelm::exporting {

namespace {

// A handle below 32 is a failed load, as the system reports it.
constexpr quintptr kFirstValidHandle = 32;

// The handle is shown in the message as the load's error number.
bool loaded(const DeliverableLibrary& library, MessageSeam& messages) {
    if (library.handle() < kFirstValidHandle) {
        messages.error(QStringLiteral("Error %1 Loading Vantrel DLL.").arg(library.handle()));
        return false;
    }
    return true;
}

}  // namespace

void passFileToLink(const QString& libraryName, const QString& file, MessageSeam& messages) {
    const DeliverableLibrary library(libraryName);
    if (!loaded(library, messages)) {
        return;
    }
    auto passHoursToSage = reinterpret_cast<TextEntryPoint>(library.entryPoint("PassHoursToSage"));
    if (passHoursToSage == nullptr) {
        // A library that loads but lacks the export is thrown to the caller as an Error, not shown
        // in a box.
        throw Error(library.lastError());
    }
    const LongStringArgument argument(QFile::encodeName(file));
    passHoursToSage(argument.pointer());
    messages.information(QStringLiteral("Payroll Export to Sage Complete"));
}

void openLinkSetup(const QString& libraryName, MessageSeam& messages) {
    const DeliverableLibrary library(libraryName);
    if (loaded(library, messages)) {
        callExport(library, "LinkSetup", messages);
    }
}

}  // namespace quelm::exporting
