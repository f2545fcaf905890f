#pragma once

#include <chrono>

namespace quelm::data {

// The clock that busy-retry deadlines are measured on; tests give one they can move.
class RetryClock {
public:
    virtual ~RetryClock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
};

// The real, monotonic clock.
const RetryClock& steadyRetryClock();

}  // namespace quelm::data
