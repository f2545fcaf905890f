/*
 * Builds the borderless wait window: a fixed 310 by 51 dialog filled by one sunken, centred label
 * and placed in the middle of the screen. SetMessage stores the message and rewrites the label,
 * and showing the window repaints it straight away.
 */
#include "export/forms/ples_wait_form.h"

#include "export/progress_view.h"
#include "platform/ui/qt/centre_on_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelm::exporting {

TPlesWaitFrm::TPlesWaitFrm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("PlesWaitFrm"));
    setFixedSize(310, 51);
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    centreOnScreen(*this);
    FormCreate();
}

void TPlesWaitFrm::FormCreate() {
    message_.clear();
    updateCaption();
}

void TPlesWaitFrm::SetMessage(const QString& text) {
    message_ = text;
    updateCaption();
}

void TPlesWaitFrm::FormShow() {
    repaint();
}

void TPlesWaitFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// The label gets the fixed prefix on every update, so message_ keeps the bare message that
// message() returns.
void TPlesWaitFrm::updateCaption() {
    Panel1->setText(QLatin1String(kPleaseWaitPrefix) + message_);
}

}  // namespace quelm::exporting
