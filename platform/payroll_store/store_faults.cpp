/*
 * Keeps the test hook's faults by operation name and counts them down as calls ask for them.
 */
#include "platform/payroll_store/store_faults.h"

namespace quelm::payroll {

void StoreFaults::set(const QString& operation, StoreFault fault) {
    // A second set for the same operation replaces the first, counters included.
    faults_.insert(operation, std::move(fault));
}

void StoreFaults::clear(const QString& operation) {
    faults_.remove(operation);
}

std::optional<StoreFault> StoreFaults::due(const QString& operation) {
    const auto found = faults_.find(operation);
    if (found == faults_.end()) {
        return std::nullopt;
    }
    StoreFault& fault = found.value();
    // Example: skip 1 and times 2 let the first call pass, fail the next two and pass the rest. A
    // times of -1 is never counted down.
    if (fault.skip > 0) {
        --fault.skip;
        return std::nullopt;
    }
    if (fault.times == 0) {
        return std::nullopt;
    }
    if (fault.times > 0) {
        --fault.times;
    }
    return fault;
}

}  // namespace quelm::payroll
