/*
 * Maps the failure codes named in status_codes.h to the system's message texts.
 */
#include "platform/payroll_objects/status_codes.h"

#include <array>
#include <utility>

namespace quelm::payroll {

QString systemText(Status status) {
    static constexpr std::array<std::pair<Status, const char*>, 11> kTexts = {{
        {kCatastrophicFailure, "Catastrophic failure"},
        {kInvalidPointer, "Invalid pointer"},
        {kUnspecifiedError, "Unspecified error"},
        {kInvalidIndex, "Invalid index"},
        {kInvalidClipboardFormat, "Invalid clipboard format"},
        {kClassNotRegistered, "Class not registered"},
        {kFileNotFound, "The system cannot find the file specified"},
        {kAccessDenied, "Access is denied"},
        {kLockViolation,
         "The process cannot access the file because another process has locked a portion of "
         "the file"},
        {kInvalidArgument, "The parameter is incorrect"},
        {kDiskFull, "There is not enough space on the disk"},
    }};
    // This is a linear search over the eleven pairs. Any code not among them, kOk included, gives
    // an empty string.
    for (const auto& [code, text] : kTexts) {
        if (code == status) {
            // The texts are plain ASCII, so reading them as Latin-1 leaves them unchanged.
            return QString::fromLatin1(text);
        }
    }
    return {};
}

}  // namespace quelm::payroll
