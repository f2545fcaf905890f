#pragma once

#include <QString>
#include <QStringList>

namespace quelm::link {

// What a pass-hours run shows while it works: the run window, or the console. The run drives it;
// the view reports the user's Cancel and closing back to the run (PassToSageRun::CancelBtnClick,
// PassToSageRun::closeRequestedByUser). Letting pending window messages through is the message
// seam's job, not the view's.
class RunView {
public:
    virtual ~RunView() = default;

    // The run window appears, not modal, once the run is about to connect.
    virtual void showWindow() = 0;
    // The status text, repainted at once.
    virtual void setStatus(const QString& text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // One line done: the progress advances by one and is repainted.
    virtual void stepProgress() = 0;
    // ShowErrors: the refused lines in order; returns once the user has closed the list.
    virtual void showErrors(const QStringList& errors) = 0;
    // The run has ended with the window: it closes for good.
    virtual void closeWindow() = 0;
};

}  // namespace quelm::link
