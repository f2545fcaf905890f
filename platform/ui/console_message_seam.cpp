#include "platform/ui/console_message_seam.h"

#include "common/printable_text.h"

#include <QCoreApplication>

#include <cstdio>

namespace quelm {

ConsoleMessageSeam::ConsoleMessageSeam() : err_(stderr) {}

MessageButton ConsoleMessageSeam::show(const Message& message) {
    QString text = message.text;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    err_ << messageKindName(message.kind) << ": " << printableText(text) << Qt::endl;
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
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

}  // namespace quelm
