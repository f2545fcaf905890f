/*
 * Shows a fixed-size, borderless status window and drives one UpgradeRun through it. The
 * constructor builds the widgets, then prepares the run from the arguments, with this window
 * acting as the run's status view. A timer then waits for the window to be visible before calling
 * work once, after which the window closes and runFinished is emitted. setStatus repaints the
 * label at once, so the status stays readable while work runs without returning to the event loop.
 */
#include "upgrade/cadwick/main_frm.h"

#include "platform/ui/qt/centre_on_screen.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace quelm::upgrade {

namespace {
constexpr int kWidth = 298;
constexpr int kHeight = 78;
constexpr int kStartDelayMs = 1000;
}  // namespace

// run_ holds a reference to this window as its view before the widgets exist. It is used only from
// FormCreate on, after they are made.
TMainFrm::TMainFrm(MessageSeam& messages, const Registry& registry, ProgramStarter& starter,
                   const QStringList& arguments, const QString& ownFolder, bool startAtOnce,
                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      run_({messages, *this, registry, starter}, ownFolder),
      Bevel1(new QFrame(this)),
      Bevel2(new QFrame(this)),
      StatusLbl(new QLabel(QStringLiteral("Checking System.  Please Wait ...."), this)),
      Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("MainFrm"));
    setFixedSize(kWidth, kHeight);
    QFont font(QStringLiteral("Arial"));
    setFont(font);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Panel);
    Bevel1->setFrameShadow(QFrame::Raised);
    Bevel1->setLineWidth(2);
    Bevel1->setGeometry(0, 0, kWidth, kHeight);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::Panel);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->setGeometry(8, 8, kWidth - 16, kHeight - 16);

    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(13);
    labelFont.setBold(true);
    labelFont.setItalic(true);
    StatusLbl->setFont(labelFont);
    StatusLbl->setAlignment(Qt::AlignCenter);
    StatusLbl->setGeometry(12, 12, kWidth - 24, kHeight - 24);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    // With startAtOnce the timer ticks immediately, instead of after one second.
    Timer1->setInterval(startAtOnce ? 0 : kStartDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TMainFrm::Timer1Timer);

    // Preparing must wait until the label exists, because the run may already report status
    // through setStatus.
    FormCreate(arguments);
    centreOnScreen(*this);
    // The window is not yet visible here, so early ticks return and the timer keeps firing until
    // show has taken effect.
    Timer1->start();
}

TMainFrm::~TMainFrm() = default;

void TMainFrm::FormCreate(const QStringList& arguments) {
    run_.prepare(arguments);
}

void TMainFrm::Timer1Timer() {
    // The work waits until the window is on screen, so that its status can be seen.
    if (!isVisible()) {
        return;
    }
    // The timer is stopped before working, so work runs only once.
    Timer1->stop();
    run_.work();
    close();
    emit runFinished();
}

void TMainFrm::setStatus(const QString& text) {
    StatusLbl->setText(text);
    // The label is repainted immediately, because work keeps the event loop from painting it
    // later.
    StatusLbl->repaint();
}

void TMainFrm::setCaption(const QString& text) {
    setWindowTitle(text);
}

void TMainFrm::hideWindow() {
    hide();
}

}  // namespace quelm::upgrade
