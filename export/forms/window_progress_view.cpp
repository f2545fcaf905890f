/*
 * Implements the progress view with the two export windows, each held in a unique_ptr. showWait
 * builds a fresh wait window and lets pending messages run so that it appears at once. The close
 * calls reset the pointer, which destroys the window. All progress calls go through progress(),
 * which creates the progress window on first use.
 */
#include "export/forms/window_progress_view.h"

#include "export/forms/ples_wait_form.h"
#include "export/forms/progress_form.h"
#include "platform/ui/message_seam.h"

namespace quelm::exporting {

WindowProgressView::WindowProgressView(MessageSeam& messages, QWidget* owner)
    : messages_(messages), owner_(owner) {}

WindowProgressView::~WindowProgressView() = default;

void WindowProgressView::showWait(const QString& message) {
    // A second showWait replaces and destroys the wait window that was already open.
    wait_ = std::make_unique<TPlesWaitFrm>(owner_);
    wait_->SetMessage(message);
    wait_->show();
    messages_.processPendingMessages();
}

void WindowProgressView::closeWait() {
    wait_.reset();
}

void WindowProgressView::showProgress() {
    progress().show();
}

void WindowProgressView::setProgressTitle(const QString& title) {
    progress().SetTitle(title);
}

void WindowProgressView::setProgressMaximum(int maximum) {
    progress().SetMax(maximum);
}

void WindowProgressView::stepProgress() {
    progress().StepIt();
}

void WindowProgressView::closeProgress() {
    progress_.reset();
}

TProgressFrm& WindowProgressView::progress() {
    // The engine may set the maximum before it shows the window.
    if (!progress_) {
        progress_ = std::make_unique<TProgressFrm>(messages_, owner_);
    }
    return *progress_;
}

}  // namespace quelm::exporting
