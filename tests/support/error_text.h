#pragma once

#include <QString>

#include <functional>

namespace quelm::testing {

// What errorTextOf gives back when the action throws nothing.
inline constexpr char kNoError[] = "(no error)";

// The text of the project error the action throws, or kNoError; any other exception passes
// through, so that a test compares one text whether the action failed or not.
QString errorTextOf(const std::function<void()>& action);

}  // namespace quelm::testing
