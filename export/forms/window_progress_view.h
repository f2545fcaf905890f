#pragma once

#include "export/progress_view.h"

#include <memory>

class QWidget;

namespace quelm {
class MessageSeam;
}

namespace quelm::exporting {

class TPlesWaitFrm;
class TProgressFrm;

// The export's windows behind the progress view: each is created when it is shown, with the
// export dialog as owner, and freed when it closes.
class WindowProgressView : public ProgressView {
public:
    // The seam lets pending window messages run; it and the owner must outlive the view.
    WindowProgressView(MessageSeam& messages, QWidget* owner);
    ~WindowProgressView() override;

    void showWait(const QString& message) override;
    void closeWait() override;
    void showProgress() override;
    void setProgressTitle(const QString& title) override;
    void setProgressMaximum(int maximum) override;
    void stepProgress() override;
    void closeProgress() override;

    // The windows while they are shown; null otherwise.
    TPlesWaitFrm* waitWindow() const { return wait_.get(); }
    TProgressFrm* progressWindow() const { return progress_.get(); }

private:
    TProgressFrm& progress();

    MessageSeam& messages_;
    QWidget* owner_;
    std::unique_ptr<TPlesWaitFrm> wait_;
    std::unique_ptr<TProgressFrm> progress_;
};

}  // namespace quelm::exporting
