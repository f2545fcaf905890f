#pragma once

#include "platform/ui/message_seam.h"

class QWidget;

namespace quelm {

// Real modal dialogs, parented to the given window when there is one.
class QtMessageSeam : public MessageSeam {
public:
    explicit QtMessageSeam(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    MessageButton show(const Message& message) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    QString folderName(const QString& title, const QString& start) override;
    void processPendingMessages() override;

private:
    QWidget* parent_;
};

// "Description|*.ext|..." pairs as a Qt name filter ("Description (*.ext);;...").
QString qtNameFilter(const QString& pairs);

}  // namespace quelm
