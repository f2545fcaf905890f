#pragma once

#include "platform/ui/message_seam.h"

namespace quelm::legacy {

// The boxes of a library whose host may have no window system set up: real dialogs (with an
// application object for the length of the box when the host has none), or with QUELM_MESSAGES
// set to "console", lines on stderr.
class LibraryMessageSeam : public MessageSeam {
public:
    MessageButton show(const Message& message) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    QString folderName(const QString& title, const QString& start) override;
    void processPendingMessages() override;
};

}  // namespace quelm::legacy
