#pragma once

#include "platform/payroll_objects/connection_factory.h"

namespace quelm::payroll {

// Connection objects over payroll companies kept in company files (see docs/payroll-company.md).
// ConnectToDatabase opens the file named by its path for a known user; a wrong user name or
// password fails with kInvalidClipboardFormat, a missing file with kFileNotFound, a file that is
// no company with kUnspecifiedError. Every failure is described by GetLastError (Code: the status
// as a signed number; Text: what went wrong).
ConnectionFactory storeConnectionFactory();

}  // namespace quelm::payroll
