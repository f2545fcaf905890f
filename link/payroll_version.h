#pragma once

namespace quelm::link {

// The payroll version this link is built for: it names the data objects library and shows in
// window captions ("Pass To Sage V32", "Vantrel V32").
inline constexpr int kPayrollVersion = 32;

}  // namespace quelm::link
