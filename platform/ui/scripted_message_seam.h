#pragma once

#include "platform/ui/message_seam.h"

#include <QList>

#include <functional>

namespace quelm {

// For tests: records every box and dialog, answers boxes from a queue (the default button once
// the queue is empty) and file dialogs from their own queues (cancelled once empty).
class ScriptedMessageSeam : public MessageSeam {
public:
    struct Shown {
        MessageKind kind;
        QString text;
        MessageButtons buttons;
    };

    void answerNext(MessageButton button) { answers_.append(button); }
    void answerNextFileDialog(const QString& name) { fileNames_.append(name); }
    // Called after each box is recorded, before it is answered: lets a test act "while a box is
    // up".
    void onShow(std::function<void(const Message&)> hook) { onShow_ = std::move(hook); }
    // Called at each pending-messages point: lets a test click a button during long work.
    void onProcessPendingMessages(std::function<void()> hook) { onProcess_ = std::move(hook); }

    const QList<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    QStringList texts(MessageKind kind) const;
    const QList<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }
    int pendingMessagePoints() const { return pendingPoints_; }
    void clear();

    MessageButton show(const Message& message) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    QString folderName(const QString& title, const QString& start) override;
    void processPendingMessages() override;

private:
    QString nextFileName(const FileDialogRequest& request);

    QList<Shown> shown_;
    QList<MessageButton> answers_;
    QStringList fileNames_;
    QList<FileDialogRequest> fileDialogs_;
    std::function<void(const Message&)> onShow_;
    std::function<void()> onProcess_;
    int pendingPoints_ = 0;
};

}  // namespace quelm
