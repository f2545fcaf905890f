#pragma once

#include <cstdint>

namespace quelm::legacy {

// The dispatch identifiers of the _PayrollSDO interface, in interface order. Late-bound callers
// find the operations by these numbers, so they never change.
enum class DispatchId : std::uint32_t {
    ConnectToDB = 0x60030003,
    DisconnectDB = 0x60030004,
    Company = 0x68030002,
    Employee = 0x68030001,
    Connection = 0x68030000,
    GetCurrentEmployee = 0x60030007,
    GetEmployee = 0x60030008,
    FirstEmployee = 0x60030009,
    NextEmployee = 0x6003000A,
    AddEmployeePayment = 0x6003000B,
    AddEmployeePaymentCompany = 0x6003000C,
};

}  // namespace quelm::legacy
