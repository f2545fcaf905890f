#pragma once

#include "platform/ui/message_seam.h"

#include <QElapsedTimer>
#include <QList>
#include <QTextStream>

namespace quelm {

// The command line's seam: a box becomes one "kind: text" line on stderr (carriage returns in the
// text become blanks) and is answered by its default button, or by the answer set for its kind of
// question. A box that offers a choice takes the next of the listed answers first (its default
// when that answer is not one of its buttons). File dialogs answer with the names set beforehand.
class ConsoleMessageSeam : public MessageSeam {
public:
    ConsoleMessageSeam();

    void setSaveFileName(const QString& name) { saveFileName_ = name; }
    void setOpenFileName(const QString& name) { openFileName_ = name; }
    // Answers every question that offers this button; questions without it get their default.
    void setQuestionAnswer(MessageButton answer) { questionAnswer_ = answer; }
    // Answers in order, one per box with more than one button, before any other answer.
    void setAnswers(const QList<MessageButton>& answers) { answers_ = answers; }

    MessageButton show(const Message& message) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    QString folderName(const QString& title, const QString& start) override;
    void processPendingMessages() override;

private:
    QTextStream err_;
    QString saveFileName_;
    QString openFileName_;
    MessageButton questionAnswer_ = MessageButton::None;
    QList<MessageButton> answers_;
    QElapsedTimer sinceEventsProcessed_;
};

}  // namespace quelm
