#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace quelm {
class MessageSeam;
}

namespace quelm::link {

// Lists the lines a pass-hours run refused and lets the user save them to a text file.
class TErrorMessagesFrm : public QDialog {
    Q_OBJECT
public:
    TErrorMessagesFrm(MessageSeam& messages, QWidget* owner = nullptr);

    void setErrors(const QStringList& errors);

    void SaveBtnClick();
    void CloseBtnClick();

private:
    MessageSeam& messages_;
    // The lines as given: the memo shows them, but its text is not byte for byte what it was
    // given (a no-break space comes back as a blank).
    QStringList errors_;
    QPlainTextEdit* ErrorListMem;
    QPushButton* SaveBtn;
    QPushButton* CloseBtn;
};

// Shows the error list modally and returns when the user has closed it.
void ShowErrors(QWidget* owner, const QStringList& errors, MessageSeam& messages);

}  // namespace quelm::link
