#pragma once

#include "platform/ui/message_seam.h"

namespace quelm::upgrade {

// Passes everything on and counts the error boxes, so that the program's exit status tells an
// installer whether the run showed one.
class ErrorCountingSeam : public MessageSeam {
public:
    explicit ErrorCountingSeam(MessageSeam& inner) : inner_(inner) {}

    int errorsShown() const { return errors_; }

    MessageButton show(const Message& message) override {
        if (message.kind == MessageKind::Error) {
            ++errors_;
        }
        return inner_.show(message);
    }
    QString openFileName(const FileDialogRequest& request) override {
        return inner_.openFileName(request);
    }
    QString saveFileName(const FileDialogRequest& request) override {
        return inner_.saveFileName(request);
    }
    QString folderName(const QString& title, const QString& start) override {
        return inner_.folderName(title, start);
    }
    void processPendingMessages() override { inner_.processPendingMessages(); }

private:
    MessageSeam& inner_;
    int errors_ = 0;
};

}  // namespace quelm::upgrade
