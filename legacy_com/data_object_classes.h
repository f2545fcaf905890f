#pragma once

#include "platform/payroll_objects/connection_factory.h"

#include <QString>

#include <functional>

namespace quelm::legacy {

// What PayrollSDO creates of the payroll data objects: Connection and LastError objects, and the
// component's own description of its latest failure (what a COM caller finds in the error
// information of a failed call).
struct DataObjectClasses {
    payroll::ConnectionFactory connection;
    payroll::LastErrorFactory lastError;
    std::function<QString()> latestFailureText;
};

}  // namespace quelm::legacy
