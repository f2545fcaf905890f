/*
 * Sends the dialog's close box and Escape through the run guard, so that neither closes it while a
 * run is in progress.
 */
#include "platform/ui/qt/one_run_dialog.h"

#include <QCloseEvent>

namespace quelm {

void OneRunDialog::closeEvent(QCloseEvent* event) {
    if (!oneRun_.mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void OneRunDialog::reject() {
    if (oneRun_.mayClose()) {
        QDialog::reject();
    }
}

}  // namespace quelm
