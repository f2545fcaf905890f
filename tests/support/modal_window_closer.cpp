/*
 * Polls every 20 ms for the active modal window and closes it, keeping one line for each window it
 * closes. The timer fires only while an event loop runs, such as a modal window's own, so a closer
 * alive across a click handles the boxes that click opens.
 */
#include "tests/support/modal_window_closer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quelm::testing {

ModalWindowCloser::ModalWindowCloser() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { closeActiveModal(); });
    timer_.start();
}

void ModalWindowCloser::closeActiveModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen_.append(QStringLiteral("box: ") + box->text());
        // A box without a default button is rejected instead.
        box->defaultButton() != nullptr ? box->defaultButton()->click() : box->reject();
    } else if (auto* list = modal->findChild<QPlainTextEdit*>(QStringLiteral("ErrorListMem"))) {
        seen_.append(modal->windowTitle() + QStringLiteral(": ") + list->toPlainText());
        modal->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    }
}

}  // namespace quelm::testing
