#pragma once

#include "platform/ui/console_message_seam.h"
#include "platform/ui/message_seam.h"

#include <memory>

class QWidget;

namespace quelm {

// The seam every program and library of the system speaks through: real dialogs (with an
// application object for the length of the box when the host has none), or, with
// QUELM_MESSAGES=console, lines on stderr answered from QUELM_ANSWERS. The choice is made at each
// box, since a library's host may set the environment at any time; the answers are read once, at
// the first box on the console.
class EnvironmentMessageSeam : public MessageSeam {
public:
    explicit EnvironmentMessageSeam(QWidget* parent = nullptr);
    ~EnvironmentMessageSeam() override;

    static bool onConsole();
    // The window that real dialogs are parented to.
    void setParent(QWidget* parent) { parent_ = parent; }

    MessageButton show(const Message& message) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    QString folderName(const QString& title, const QString& start) override;
    void processPendingMessages() override;

private:
    template <typename Action>
    auto onSeam(Action action);

    QWidget* parent_;
    std::unique_ptr<ConsoleMessageSeam> console_;
};

// Called before a program makes its QApplication: with console messages chosen and no platform
// named, windows are drawn off screen, so that the program runs where there is no display.
void chooseWindowPlatformForMessages();

}  // namespace quelm
