#pragma once

#include "platform/payroll_objects/payroll_objects.h"

#include <QString>

namespace quelm::payroll {

// The status codes the payroll data objects return, named as the system names them.
inline constexpr Status kCatastrophicFailure = 0x8000FFFF;
inline constexpr Status kInvalidPointer = 0x80004003;
inline constexpr Status kUnspecifiedError = 0x80004005;
inline constexpr Status kInvalidIndex = 0x8002000B;
// A refused user name or password.
inline constexpr Status kInvalidClipboardFormat = 0x8004006A;
inline constexpr Status kClassNotRegistered = 0x80040154;
inline constexpr Status kFileNotFound = 0x80070002;
inline constexpr Status kAccessDenied = 0x80070005;
inline constexpr Status kLockViolation = 0x80070021;
inline constexpr Status kInvalidArgument = 0x80070057;
inline constexpr Status kDiskFull = 0x80070070;

// The system's text for a status code, as its message function gives it, with the trailing full
// stop and line end removed ("Invalid clipboard format"); empty for a code it does not know.
QString systemText(Status status);

}  // namespace quelm::payroll
