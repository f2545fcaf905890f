#include "platform/ui/console_message_seam.h"

#include "common/printable_text.h"

#include <QCoreApplication>

#include <cstdio>

namespace quelm {

namespace {

constexpr qint64 kEventInterval = 10;  // milliseconds

}  // namespace

ConsoleMessageSeam::ConsoleMessageSeam() : err_(stderr) {}

MessageButton ConsoleMessageSeam::show(const Message& message) {
    QString text = message.text;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    err_ << messageKindName(message.kind) << ": " << printableText(text) << Qt::endl;
    const bool offersChoice = (message.buttons.toInt() & (message.buttons.toInt() - 1)) != 0;
    if (offersChoice && !answers_.isEmpty()) {
        const MessageButton answer = answers_.takeFirst();
        return message.buttons.testFlag(answer) ? answer : message.defaultButton;
    }
    if (questionAnswer_ != MessageButton::None && message.buttons.testFlag(questionAnswer_)) {
        return questionAnswer_;
    }
    return message.defaultButton;
}

QString ConsoleMessageSeam::openFileName(const FileDialogRequest&) {
    return openFileName_;
}

QString ConsoleMessageSeam::saveFileName(const FileDialogRequest&) {
    return saveFileName_;
}

QString ConsoleMessageSeam::folderName(const QString&, const QString&) {
    return {};
}

void ConsoleMessageSeam::processPendingMessages() {
    // Long work asks for this once per step (a run once per line). A console has no window to
    // repaint, only its timers to serve, and serving them every few milliseconds keeps the
    // program alive without making each step wait for the event loop.
    if (QCoreApplication::instance() == nullptr ||
        (sinceEventsProcessed_.isValid() && !sinceEventsProcessed_.hasExpired(kEventInterval))) {
        return;
    }
    QCoreApplication::processEvents();
    sinceEventsProcessed_.start();
}

}  // namespace quelm
