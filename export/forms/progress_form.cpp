/*
 * Builds and drives the export progress window, which puts a boxed title label and a bar over a
 * centred Cancel button. SetMax resets the counter and the bar's range. StepIt moves the counter
 * by the step size up to that maximum. Each change calls processPendingMessages on the seam, so
 * the window redraws and Cancel clicks arrive while a long export runs.
 */
#include "export/forms/progress_form.h"

#include "platform/ui/message_seam.h"
#include "platform/ui/qt/centre_on_screen.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quelm::exporting {

TProgressFrm::TProgressFrm(MessageSeam& messages, QWidget* owner)
    : QDialog(owner), messages_(messages) {
    setObjectName(QStringLiteral("ProgressFrm"));
    setWindowTitle(QString());
    setFixedSize(377, 137);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    GaugeTitleTxt = new QLabel(bevel);
    GaugeTitleTxt->setObjectName(QStringLiteral("GaugeTitleTxt"));
    GaugeTitleTxt->setAlignment(Qt::AlignCenter);
    Gauge1 = new QProgressBar(bevel);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(CancelBtn, &QPushButton::clicked, this, &TProgressFrm::CancelBtnClick);

    auto* bevelLayout = new QVBoxLayout(bevel);
    bevelLayout->addWidget(GaugeTitleTxt);
    bevelLayout->addWidget(Gauge1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);

    SetStayOnTop(true);
    centreOnScreen(*this);
}

void TProgressFrm::SetTitle(const QString& text) {
    GaugeTitleTxt->setText(text);
    GaugeTitleTxt->repaint();
    messages_.processPendingMessages();
}

void TProgressFrm::SetMax(int n) {
    stepSize_ = 1;
    counter_ = 0;
    maximum_ = n;
    // A bar without a range shows "busy"; an empty one is wanted.
    Gauge1->setRange(0, std::max(n, 1));
    Gauge1->setValue(0);
    messages_.processPendingMessages();
}

void TProgressFrm::StepIt() {
    // The check uses maximum_, not the bar's range. After SetMax(0) the range is 0..1 but 0 < 0
    // fails, so the bar stays empty. After SetMax(3), four calls give 1, 2, 3, 3.
    if (counter_ < maximum_) {
        counter_ += stepSize_;
        Gauge1->setValue(counter_);
    }
    Gauge1->repaint();
    messages_.processPendingMessages();
}

void TProgressFrm::SetStayOnTop(bool onTop) {
    // Visibility is read before the flag changes, so only a window that was already on screen is
    // shown again.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        show();  // changing the flags hides a shown window
    }
}

void TProgressFrm::CancelBtnClick() {
    cancelled_ = true;
}

}  // namespace quelm::exporting
