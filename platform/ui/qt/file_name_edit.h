#pragma once

#include "platform/ui/message_seam.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quelm {

// A one-line file name with a browse button beside it. The button asks the message seam for a
// file to open with the given request (its file name is the edit's text at the time); a chosen
// file replaces the text. The widget carries the control's name; its edit and button are named
// after it with "Edit" and "Button" added.
class FileNameEdit : public QWidget {
    Q_OBJECT
public:
    FileNameEdit(const char* name, MessageSeam& messages, FileDialogRequest request,
                 QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return edit_; }
    // A file dropped onto the control replaces the text with its path.
    void setAcceptsDroppedFiles(bool accepts) { setAcceptDrops(accepts); }

signals:
    void textChanged(const QString& text);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void browse();

    MessageSeam& messages_;
    FileDialogRequest request_;
    QLineEdit* edit_;
    QToolButton* button_;
};

}  // namespace quelm
