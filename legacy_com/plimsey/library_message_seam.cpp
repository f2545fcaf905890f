/*
 * Forwards every box and file dialog of the library to a seam chosen afresh on each call: a
 * console seam when QUELM_MESSAGES is exactly "console", otherwise a Qt dialog seam. Each seam is
 * a local that lives for that one call only, so nothing carries over from one box to the next.
 */
#include "legacy_com/plimsey/library_message_seam.h"

#include "platform/ui/console_message_seam.h"
#include "platform/ui/qt/application_scope.h"
#include "platform/ui/qt/qt_message_seam.h"

namespace quelm::legacy {

namespace {

// Read again on every call, so a change to the variable applies from the next box on.
bool onConsole() {
    return qEnvironmentVariable("QUELM_MESSAGES") == QLatin1String("console");
}

// Runs `action` on the seam that fits the host now.
template <typename Action>
auto onSeam(Action action) {
    if (onConsole()) {
        ConsoleMessageSeam console;
        return action(static_cast<MessageSeam&>(console));
    }
    // Declared before the dialog seam so that it is destroyed after it and covers the whole
    // dialog.
    const ApplicationScope application;
    QtMessageSeam windows;
    return action(static_cast<MessageSeam&>(windows));
}

}  // namespace

MessageButton LibraryMessageSeam::show(const Message& message) {
    return onSeam([&](MessageSeam& seam) { return seam.show(message); });
}

QString LibraryMessageSeam::openFileName(const FileDialogRequest& request) {
    return onSeam([&](MessageSeam& seam) { return seam.openFileName(request); });
}

QString LibraryMessageSeam::saveFileName(const FileDialogRequest& request) {
    return onSeam([&](MessageSeam& seam) { return seam.saveFileName(request); });
}

QString LibraryMessageSeam::folderName(const QString& title, const QString& start) {
    return onSeam([&](MessageSeam& seam) { return seam.folderName(title, start); });
}

void LibraryMessageSeam::processPendingMessages() {
    onSeam([](MessageSeam& seam) { seam.processPendingMessages(); });
}

}  // namespace quelm::legacy
