#pragma once

#include <functional>

class QWidget;

namespace quelm {

// A window whose long call (a pass-hours run) lets window messages through while it works: a
// second start during the call is ignored, so that no run starts inside another, and closing the
// window waits for the call's end, so that ending the program never cuts a run short.
class OneRunAtATime {
public:
    explicit OneRunAtATime(QWidget& window) : window_(window) {}

    // Makes the call unless one is in progress; false when it was ignored.
    bool run(const std::function<void()>& call);
    bool inProgress() const { return inProgress_; }
    // For the window's close and Escape: true when it may close now; otherwise false, and the
    // window closes once the call has ended.
    bool mayClose();

private:
    QWidget& window_;
    bool inProgress_ = false;
    bool closeWanted_ = false;
};

}  // namespace quelm
