#pragma once

#include "platform/ui/qt/one_run_dialog.h"

#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace quelm {
class DeliverableLibrary;
class MessageSeam;
}  // namespace quelm

namespace quelm::pellory {

// The tester's window: passes a payroll export file, opens the link's setup dialog or its about
// box through the link library, which is loaded for each click and freed after it, so nothing
// the link keeps for the process survives from one click to the next.
// A pass in progress keeps the window open until it has ended (OneRunDialog).
class TForm1 : public OneRunDialog {
    Q_OBJECT
public:
    // `libraryName` is the bare name the library is loaded by.
    explicit TForm1(MessageSeam& messages, QString libraryName = QStringLiteral("Vantrel"),
                    QWidget* parent = nullptr);

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void createControls();
    // Loads the library, calls into it unless the load failed, and frees it.
    void withLinkLibrary(const std::function<void(const DeliverableLibrary&)>& call);

    MessageSeam& messages_;
    QString libraryName_;

    QPushButton* Button1;
    QLineEdit* PathEdit;
    QPushButton* Button3;
    QPushButton* Button2;
};

}  // namespace quelm::pellory
