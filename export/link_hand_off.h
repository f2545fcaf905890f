#pragma once

#include <QString>

namespace quelm {
class MessageSeam;
}

namespace quelm::exporting {

// The link library the export hands its file to, loaded by bare name.
inline constexpr char kLinkLibrary[] = "Vantrel";

// Loads the link library, passes it the payroll export file with PassHoursToSage and shows
// "Payroll Export to Sage Complete" once it returns; frees the library. A library that cannot be
// loaded is an error box "Error N Loading Vantrel DLL." (the file stays written); one without the
// export is an Error to the caller.
void passFileToLink(const QString& libraryName, const QString& file, MessageSeam& messages);
// Loads the link library and opens its setup dialog with LinkSetup.
void openLinkSetup(const QString& libraryName, MessageSeam& messages);

}  // namespace quelm::exporting
