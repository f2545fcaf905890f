#pragma once

#include "platform/payroll_objects/payroll_objects.h"

#include <QString>

namespace quelm::legacy {

using payroll::Status;

// How an operation of PayrollSDO ended: its status, and for a failure what its caller finds in
// the error information (source and description), as a COM wrapper would hand them on.
struct SdoResult {
    Status status = payroll::kOk;
    QString source;
    QString description;

    static SdoResult ok() { return {}; }
    bool failed() const { return payroll::failed(status); }
    bool operator==(const SdoResult&) const = default;
};

// A payment operation that failed outside the search for the payment line.
inline constexpr Status kPaymentFailed = 0x80040203;
inline constexpr char kPaymentFailedSource[] = "PayrollSDO";

// A value that does not fit a 16-bit parameter.
inline constexpr Status kOverflow = 0x8002000A;
inline constexpr char kOverflowText[] = "Out of present range";

}  // namespace quelm::legacy
