#pragma once

#include "platform/ui/qt/one_run_dialog.h"

#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace quelm {
class DeliverableLibrary;
class FileNameEdit;
class MessageSeam;
}  // namespace quelm

namespace quelm::remote_link {

// The remote link's window: a payroll export file carried over to the payroll PC is passed to the
// link library, which is loaded once when the window is made and freed when it is destroyed.
// A pass in progress keeps the window open until it has ended (OneRunDialog).
class TForm1 : public OneRunDialog {
    Q_OBJECT
public:
    // `libraryName` is the bare name the link library is loaded by.
    explicit TForm1(MessageSeam& messages, const QString& libraryName = QStringLiteral("Vantrel"),
                    QWidget* parent = nullptr);
    ~TForm1() override;

    bool LinkPresent() const { return linkPresent_; }
    bool FileValid() const { return fileValid_; }

    void FilenameEdit1Change();
    void OKBtnClick();
    void LinkBtnClick();
    void CancelBtnClick();

private:
    void createControls();
    void FormCreate(const QString& libraryName);
    // Each also updates the controls that depend on it.
    void setLinkPresent(bool present);
    void setFileValid(bool valid);

    MessageSeam& messages_;
    std::unique_ptr<DeliverableLibrary> library_;
    bool linkPresent_ = false;
    bool fileValid_ = false;

    QLabel* Label1;
    QLabel* Label7;
    FileNameEdit* FilenameEdit1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* LinkBtn;
};

}  // namespace quelm::remote_link
