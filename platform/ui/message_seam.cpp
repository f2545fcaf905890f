/*
 * Gives MessageSeam's convenience calls their Message and supplies the label for each kind; every
 * one of these calls ends in the virtual show().
 */
#include "platform/ui/message_seam.h"

namespace quelm {

namespace {
// Only kind and text are set; the buttons and the default button keep the Message member defaults.
Message withOkButton(MessageKind kind, const QString& text) {
    Message message;
    message.kind = kind;
    message.text = text;
    return message;
}
}  // namespace

void MessageSeam::error(const QString& text) {
    show(withOkButton(MessageKind::Error, text));
}

void MessageSeam::information(const QString& text) {
    show(withOkButton(MessageKind::Information, text));
}

void MessageSeam::plain(const QString& text) {
    show(withOkButton(MessageKind::Plain, text));
}

MessageButton MessageSeam::question(const QString& text, MessageButtons buttons,
                                    MessageButton defaultButton) {
    // The fields are given in declaration order; the third is left value-initialized.
    return show({MessageKind::Question, text, {}, buttons, defaultButton});
}

QString messageKindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QStringLiteral("error");
        case MessageKind::Information:
            return QStringLiteral("information");
        case MessageKind::Warning:
            return QStringLiteral("warning");
        case MessageKind::Question:
            return QStringLiteral("question");
        case MessageKind::Plain:
            // Plain breaks out of the switch, so it shares the "message" label with any value
            // outside the enum.
            break;
    }
    return QStringLiteral("message");
}

}  // namespace quelm
