/*
 * Supplies the real monotonic clock for busy-retry deadlines as one shared object, built at first
 * use.
 */
#include "quelm_data/retry_clock.h"

namespace quelm::data {

namespace {
class SteadyRetryClock : public RetryClock {
public:
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::now();
    }
};
}  // namespace

const RetryClock& steadyRetryClock() {
    static const SteadyRetryClock clock;
    return clock;
}

}  // namespace quelm::data
