/*
 * Shows a pass-hours run in a fixed-size dialog and carries out the RunView calls the run drives:
 * status text, progress bar, error list and closing. attach links the window to a PassToSageRun,
 * so Cancel is handed to it and the title bar's close waits on it, and installs a question that
 * asks through the message seam before a stale file is posted. closeWindow marks its own close so
 * it is always accepted; other closes pass only before attach or once the run reports that the
 * user asked to close.
 */
#include "link/forms/sage_progress_form.h"

#include "link/forms/error_messages_form.h"
#include "link/pass_to_sage.h"
#include "link/payroll_version.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/qt/centre_on_screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm::link {

namespace {

// A box holds this many warnings; a file older than many postings warns once a line.
constexpr qsizetype kMostWarningsInABox = 10;

}  // namespace

TSageProgressFrm::TSageProgressFrm(MessageSeam& messages, QWidget* owner)
    : QDialog(owner), messages_(messages) {
    setObjectName(QStringLiteral("SageProgressFrm"));
    setWindowTitle(QStringLiteral("Pass To Sage V") + QString::number(kPayrollVersion));
    setFixedSize(311, 107);

    StatusLbl = new QLabel(QStringLiteral("Passing Employees"), this);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(CancelBtn, &QPushButton::clicked, this, &TSageProgressFrm::CancelBtnClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StatusLbl);
    layout->addWidget(ProgressBar);
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
}

void TSageProgressFrm::attach(PassToSageRun& run) {
    // Only the address is kept, so the run must outlive any Cancel or close that reaches this
    // window.
    run_ = &run;
    // A window has a person to answer, so the run asks before it takes the company.
    run.setStaleQuestion(
        [this](const QStringList& warnings) { return askToPostStaleFile(warnings); }, true);
}

bool TSageProgressFrm::askToPostStaleFile(const QStringList& warnings) {
    // With 14 warnings the box lists the first 10, then "... and 4 more warnings", an empty line
    // and the question.
    QStringList lines = warnings.mid(0, kMostWarningsInABox);
    if (warnings.size() > kMostWarningsInABox) {
        lines.append(QStringLiteral("... and %1 more warnings; quelm-payroll pass FILE --dry-run "
                                    "lists them all")
                         .arg(warnings.size() - kMostWarningsInABox));
    }
    lines.append(QString());
    lines.append(QStringLiteral("Nothing has been posted yet. Post this file anyway?"));
    // Lines are joined with carriage returns into one message, and No is the default button, so a
    // reflexive Enter posts nothing.
    const MessageButton answer = messages_.show({MessageKind::Warning,
                                                 lines.join(QLatin1Char('\r')),
                                                 {},
                                                 MessageButton::Yes | MessageButton::No,
                                                 MessageButton::No});
    // Any answer other than Yes declines the posting.
    if (answer != MessageButton::Yes) {
        // The caller may still call the pass complete: say plainly that it posted nothing.
        messages_.information(
            QStringLiteral("Nothing posted: you answered No to posting this file."));
        return false;
    }
    return true;
}

void TSageProgressFrm::showWindow() {
    centreOnScreen(*this);
    show();
}

void TSageProgressFrm::setStatus(const QString& text) {
    StatusLbl->setText(text);
    // repaint paints at once instead of waiting for the event loop, so the text shows while the
    // run is still working.
    StatusLbl->repaint();
}

void TSageProgressFrm::setProgressMaximum(int maximum) {
    // The minimum stays at the 0 set in the constructor.
    ProgressBar->setMaximum(maximum);
}

void TSageProgressFrm::setProgressPosition(int position) {
    ProgressBar->setValue(position);
}

void TSageProgressFrm::stepProgress() {
    // A step beyond the maximum leaves the bar where it is, because QProgressBar ignores values
    // outside its range.
    ProgressBar->setValue(ProgressBar->value() + 1);
    ProgressBar->repaint();
}

void TSageProgressFrm::showErrors(const QStringList& errors) {
    ShowErrors(this, errors, messages_);
}

void TSageProgressFrm::closeWindow() {
    // Set before close() so closeEvent accepts this close whatever the run reports.
    closing_ = true;
    close();
}

void TSageProgressFrm::CancelBtnClick() {
    if (run_ != nullptr) {
        run_->CancelBtnClick();
    }
}

void TSageProgressFrm::closeEvent(QCloseEvent* event) {
    // While lines are posted, the title bar's close asks the run to stop instead.
    if (closing_ || run_ == nullptr || run_->closeRequestedByUser()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TSageProgressFrm::reject() {
    // Escape behaves as the title bar's close.
    close();
}

}  // namespace quelm::link
