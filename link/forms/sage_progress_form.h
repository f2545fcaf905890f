#pragma once

#include "link/run_view.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quelm {
class MessageSeam;
}

namespace quelm::link {

class PassToSageRun;

// The run window: a status text, a progress bar and Cancel while a pass-hours run works.
class TSageProgressFrm : public QDialog, public RunView {
    Q_OBJECT
public:
    TSageProgressFrm(MessageSeam& messages, QWidget* owner = nullptr);

    // The run this window shows; Cancel and closing by the title bar are passed to it, and it
    // asks here before it posts a stale file.
    void attach(PassToSageRun& run);

    void showWindow() override;
    void setStatus(const QString& text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void stepProgress() override;
    void showErrors(const QStringList& errors) override;
    void closeWindow() override;

    void CancelBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The run's stale-file warnings in a box that asks before anything is posted; true to post.
    bool askToPostStaleFile(const QStringList& warnings);

    MessageSeam& messages_;
    PassToSageRun* run_ = nullptr;
    bool closing_ = false;
    QLabel* StatusLbl;
    QProgressBar* ProgressBar;
    QPushButton* CancelBtn;
};

}  // namespace quelm::link
