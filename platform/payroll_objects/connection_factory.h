#pragma once

#include "platform/payroll_objects/payroll_objects.h"

#include <functional>

namespace quelm::payroll {

// Obtains a Connection object: the one seam through which the link and the legacy class reach
// the payroll data objects.
using ConnectionFactory = std::function<std::shared_ptr<IConnection>()>;

// Creates a LastError object, which reports the component's latest failure; only the legacy class
// creates its own instead of asking the connection.
using LastErrorFactory = std::function<std::shared_ptr<ILastError>()>;

}  // namespace quelm::payroll
