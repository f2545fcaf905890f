/*
 * A test seam that logs boxes, file-dialog requests and pending-message points, and answers each
 * from queues filled beforehand.
 */
#include "platform/ui/scripted_message_seam.h"

namespace quelm {

QStringList ScriptedMessageSeam::texts() const {
    QStringList result;
    for (const Shown& box : shown_) {
        result.append(box.text);
    }
    return result;
}

QStringList ScriptedMessageSeam::texts(MessageKind kind) const {
    QStringList result;
    for (const Shown& box : shown_) {
        if (box.kind == kind) {
            result.append(box.text);
        }
    }
    return result;
}

void ScriptedMessageSeam::clear() {
    shown_.clear();
    fileDialogs_.clear();
    // Queued answers and hooks survive the clear; only the records go.
    pendingPoints_ = 0;
}

MessageButton ScriptedMessageSeam::show(const Message& message) {
    shown_.append({message.kind, message.text, message.buttons});
    if (onShow_) {
        // The hook runs before the answer is taken, so it may queue the answer for this very box.
        onShow_(message);
    }
    return answers_.isEmpty() ? message.defaultButton : answers_.takeFirst();
}

QString ScriptedMessageSeam::nextFileName(const FileDialogRequest& request) {
    fileDialogs_.append(request);
    return fileNames_.isEmpty() ? QString() : fileNames_.takeFirst();
}

QString ScriptedMessageSeam::openFileName(const FileDialogRequest& request) {
    return nextFileName(request);
}

QString ScriptedMessageSeam::saveFileName(const FileDialogRequest& request) {
    return nextFileName(request);
}

QString ScriptedMessageSeam::folderName(const QString& title, const QString& start) {
    // Folder choices are recorded as file-dialog requests with only the title, directory and
    // mustExist set, and they share the file-name queue.
    return nextFileName({title, start, {}, {}, {}, true});
}

void ScriptedMessageSeam::processPendingMessages() {
    ++pendingPoints_;
    if (onProcess_) {
        onProcess_();
    }
}

}  // namespace quelm
