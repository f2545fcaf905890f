// The pass-hours run's window: Cancel and closing it, its status line, the step messages of
// Debug, errors, and the error list beside the refused lines.
#include "link/pass_to_sage.h"

#include "common/format_settings.h"
#include "link/run_view.h"
#include "platform/ui/message_seam.h"

namespace quelm::link {

void PassToSageRun::CancelBtnClick() {
    cancelled_ = true;
}

bool PassToSageRun::closeRequestedByUser() {
    if (!windowInUse_) {
        return true;
    }
    CancelBtnClick();
    return false;
}

void PassToSageRun::FormCreate() {
    ApplyDateFormats();
    cancelled_ = false;
    debug_ = false;
    windowInUse_ = true;
}

void PassToSageRun::showErrorList() {
    outcome_.refusedLines = errors_;
    const QStringList shown = errors_ + outcome_.warnings;
    if (!shown.isEmpty()) {
        seams_.view.showErrors(shown);
    }
    errors_.clear();
}

void PassToSageRun::closeRunWindow() {
    DebugMessage(QStringLiteral("About to close form"));
    windowInUse_ = false;
    FormClose();
    DebugMessage(QStringLiteral("Form closed"));
}

void PassToSageRun::DebugMessage(const QString& text) {
    seams_.messages.processPendingMessages();
    if (debug_) {
        seams_.messages.plain(text);
    }
}

void PassToSageRun::SetStatus(const QString& text) {
    seams_.view.setStatus(text);
    seams_.messages.processPendingMessages();
}

void PassToSageRun::showError(const QString& text) {
    outcome_.stoppedByError = true;
    seams_.messages.error(text);
}

}  // namespace quelm::link
