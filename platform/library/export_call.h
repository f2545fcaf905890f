#pragma once

#include <QByteArray>

namespace quelm {

class DeliverableLibrary;
class MessageSeam;

// Calls an export of a loaded deliverable library as its callers do. A library that lacks the
// export gets an error box naming the missing entry point, and nothing is called. Each returns
// whether the export was called.

// An export without arguments (AboutLink, LinkSetup).
bool callExport(const DeliverableLibrary& library, const char* name, MessageSeam& messages);
// An export taking one text argument, passed as a long string (PassHoursToSage).
bool callExport(const DeliverableLibrary& library, const char* name, const QByteArray& text,
                MessageSeam& messages);

}  // namespace quelm
