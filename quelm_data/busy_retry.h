#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace quelm {
class MessageSeam;
}

namespace quelm::data {

class RetryClock;

inline constexpr std::chrono::seconds kSilentRetryPeriod{3};

// Runs an operation that another program may be blocking. While it fails with a database-engine
// error it is retried at once, letting pending window messages through each time; after 3
// seconds of failures the prompt asks the user to Retry (3 more seconds) or Cancel. Returns
// false when the user cancelled. Any other error passes to the caller at once.
bool runWithBusyRetry(MessageSeam& messages, const RetryClock& clock, const QString& prompt,
                      const std::function<void()>& operation);

}  // namespace quelm::data
