/*
 * Calls a named export of a DeliverableLibrary. The export's address comes from entryPoint(), and
 * a missing export is reported through the MessageSeam. Otherwise the address is cast to the
 * entry-point type of the chosen overload and called.
 */
#include "platform/library/export_call.h"

#include "common/export_abi.h"
#include "platform/library/deliverable_library.h"
#include "platform/ui/message_seam.h"

namespace quelm {

namespace {

// The export's address, or null after telling the user which entry point is missing.
void* lookUp(const DeliverableLibrary& library, const char* name, MessageSeam& messages) {
    void* address = library.entryPoint(name);
    if (address == nullptr) {
        messages.error(QStringLiteral("The entry point %1 could not be found in %2.")
                           .arg(QLatin1String(name), library.fileName()));
    }
    return address;
}

}  // namespace

bool callExport(const DeliverableLibrary& library, const char* name, MessageSeam& messages) {
    // A null address stays null after the cast, so the check below catches a missing export.
    auto entryPoint = reinterpret_cast<PlainEntryPoint>(lookUp(library, name, messages));
    if (entryPoint == nullptr) {
        return false;
    }
    entryPoint();
    return true;
}

bool callExport(const DeliverableLibrary& library, const char* name, const QByteArray& text,
                MessageSeam& messages) {
    auto entryPoint = reinterpret_cast<TextEntryPoint>(lookUp(library, name, messages));
    if (entryPoint == nullptr) {
        return false;
    }
    // Because the argument is held in a named local, it lives until the export returns.
    const LongStringArgument argument(text);
    entryPoint(argument.pointer());
    return true;
}

}  // namespace quelm
