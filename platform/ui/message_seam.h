#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

namespace quelm {

enum class MessageKind { Error, Information, Warning, Plain, Question };

enum class MessageButton {
    None = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Retry = 0x10,
    Abort = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct Message {
    MessageKind kind = MessageKind::Plain;
    QString text;
    QString caption;  // empty: the program's own title
    MessageButtons buttons = MessageButton::Ok;
    MessageButton defaultButton = MessageButton::Ok;
};

struct FileDialogRequest {
    QString title;
    QString directory;
    QString fileName;
    QString filter;            // "Description|*.ext" pairs separated by '|'
    QString defaultExtension;  // without the dot
    bool mustExist = false;
};

// Everything that speaks to the user goes through here: message boxes, file and folder dialogs,
// and letting pending window messages through during long work.
class MessageSeam {
public:
    virtual ~MessageSeam() = default;

    // Shows a box and returns the button that closed it.
    virtual MessageButton show(const Message& message) = 0;
    // An empty result means the user cancelled.
    virtual QString openFileName(const FileDialogRequest& request) = 0;
    virtual QString saveFileName(const FileDialogRequest& request) = 0;
    virtual QString folderName(const QString& title, const QString& start) = 0;
    virtual void processPendingMessages() = 0;

    void error(const QString& text);
    void information(const QString& text);
    void plain(const QString& text);
    MessageButton question(const QString& text, MessageButtons buttons,
                           MessageButton defaultButton);
};

QString messageKindName(MessageKind kind);

}  // namespace quelm
