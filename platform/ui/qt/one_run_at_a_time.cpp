/*
 * Guards a call against starting again inside itself, and puts off a close asked for during the
 * call until the call returns.
 */
#include "platform/ui/qt/one_run_at_a_time.h"

#include <QWidget>

namespace quelm {

bool OneRunAtATime::run(const std::function<void()>& call) {
    if (inProgress_) {
        return false;
    }
    inProgress_ = true;
    try {
        call();
    } catch (...) {
        inProgress_ = false;
        throw;
    }
    inProgress_ = false;
    if (closeWanted_) {
        closeWanted_ = false;
        window_.close();
    }
    return true;
}

bool OneRunAtATime::mayClose() {
    closeWanted_ = inProgress_;
    return !inProgress_;
}

}  // namespace quelm
