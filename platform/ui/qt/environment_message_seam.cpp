/*
 * Routes each seam call, at the time of the call, either to one console seam kept across calls or
 * to a Qt seam made fresh for that call under an application scope. The console seam is built on
 * first use and given its answers only then, so later changes to the environment reach the choice
 * of seam but not those answers.
 */
#include "platform/ui/qt/environment_message_seam.h"

#include "platform/ui/message_environment.h"
#include "platform/ui/qt/application_scope.h"
#include "platform/ui/qt/qt_message_seam.h"

namespace quelm {

EnvironmentMessageSeam::EnvironmentMessageSeam(QWidget* parent) : parent_(parent) {}

EnvironmentMessageSeam::~EnvironmentMessageSeam() = default;

bool EnvironmentMessageSeam::onConsole() {
    return consoleMessagesChosen();
}

template <typename Action>
auto EnvironmentMessageSeam::onSeam(Action action) {
    if (onConsole()) {
        if (!console_) {
            console_ = std::make_unique<ConsoleMessageSeam>();
            console_->setAnswers(answersFromEnvironment());
        }
        return action(static_cast<MessageSeam&>(*console_));
    }
    // The scope is declared before the windows seam, so it is destroyed after it. It makes an
    // application only when the host has none.
    const ApplicationScope application;
    QtMessageSeam windows(parent_);
    return action(static_cast<MessageSeam&>(windows));
}

MessageButton EnvironmentMessageSeam::show(const Message& message) {
    return onSeam([&](MessageSeam& seam) { return seam.show(message); });
}

QString EnvironmentMessageSeam::openFileName(const FileDialogRequest& request) {
    return onSeam([&](MessageSeam& seam) { return seam.openFileName(request); });
}

QString EnvironmentMessageSeam::saveFileName(const FileDialogRequest& request) {
    return onSeam([&](MessageSeam& seam) { return seam.saveFileName(request); });
}

QString EnvironmentMessageSeam::folderName(const QString& title, const QString& start) {
    return onSeam([&](MessageSeam& seam) { return seam.folderName(title, start); });
}

void EnvironmentMessageSeam::processPendingMessages() {
    onSeam([](MessageSeam& seam) { seam.processPendingMessages(); });
}

void chooseWindowPlatformForMessages() {
    // A platform the user has already named is left alone.
    if (consoleMessagesChosen() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

}  // namespace quelm
