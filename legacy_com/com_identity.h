#pragma once

// How the legacy class is known to COM callers; registration writes these, and they never change
// between builds.

namespace quelm::legacy {

inline constexpr char kClassName[] = "PayrollSDO";
inline constexpr char kProgrammaticId[] = "Plimsey.PayrollSDO";
inline constexpr char kClassId[] = "{7CE61A7A-9480-4E74-B22F-23CBAAEEB295}";
inline constexpr char kInterfaceName[] = "_PayrollSDO";
inline constexpr char kInterfaceId[] = "{17C5031E-15B4-48B7-9C1E-F9E1B85B0DF2}";
inline constexpr char kTypeLibraryId[] = "{11A056B2-62E8-418F-825A-1817ECD76BDF}";
inline constexpr char kTypeLibraryVersion[] = "1.0";
inline constexpr char kTypeLibraryDescription[] = "Veltran Sage Payroll Interface V4.2";
inline constexpr char kThreadingModel[] = "Apartment";
// Dual interfaces are marshalled from their type library by the system's automation marshaller.
inline constexpr char kAutomationMarshaller[] = "{00020424-0000-0000-C000-000000000046}";

}  // namespace quelm::legacy
