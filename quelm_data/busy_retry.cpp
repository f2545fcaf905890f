/*
 * Retries an operation in a tight loop while it throws engine errors, asking the user only after
 * each quiet period has run out.
 */
#include "quelm_data/busy_retry.h"

#include "platform/db/engine_error.h"
#include "platform/ui/message_seam.h"
#include "quelm_data/retry_clock.h"

namespace quelm::data {

bool runWithBusyRetry(MessageSeam& messages, const RetryClock& clock, const QString& prompt,
                      const std::function<void()>& operation) {
    auto deadline = clock.now() + kSilentRetryPeriod;
    while (true) {
        try {
            operation();
            return true;
        } catch (const db::EngineError&) {
            messages.processPendingMessages();
            // For example, with failures from time 0, the box first shows at the first failure
            // after 3 s. Retry then restarts the 3 s from the moment of the answer, not from the
            // first failure.
            if (clock.now() > deadline) {
                Message box;
                box.kind = MessageKind::Warning;
                box.text = prompt;
                box.buttons = MessageButton::Retry | MessageButton::Cancel;
                box.defaultButton = MessageButton::Retry;
                if (messages.show(box) != MessageButton::Retry) {
                    return false;
                }
                deadline = clock.now() + kSilentRetryPeriod;
            }
        }
    }
}

}  // namespace quelm::data
