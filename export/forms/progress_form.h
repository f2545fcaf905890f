#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quelm {
class MessageSeam;
}

namespace quelm::exporting {

// The progress window while the payroll export file is written: a title line, a bar and Cancel.
// It shows no caption and stays on top. Each change lets pending window messages run.
class TProgressFrm : public QDialog {
    Q_OBJECT
public:
    // Clears the title and the caption, the cancelled flag, the step size 1, the counter 0.
    explicit TProgressFrm(MessageSeam& messages, QWidget* owner = nullptr);

    void SetTitle(const QString& text);
    // Step size 1, counter 0, the bar's maximum n and position 0.
    void SetMax(int n);
    // One step, never past the maximum.
    void StepIt();
    void SetStayOnTop(bool onTop);
    // Only sets the cancelled flag: the export does not stop for it.
    void CancelBtnClick();

    bool cancelled() const { return cancelled_; }

private:
    MessageSeam& messages_;
    bool cancelled_ = false;
    int stepSize_ = 1;
    int counter_ = 0;
    int maximum_ = 0;
    QLabel* GaugeTitleTxt;
    QProgressBar* Gauge1;
    QPushButton* CancelBtn;
};

}  // namespace quelm::exporting
