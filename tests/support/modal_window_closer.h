#pragma once

#include <QStringList>
#include <QTimer>

namespace quelm::testing {

// Closes each modal window that a loaded link library opens, as a user would: a message box by
// its default button, the error list by its Close button. Notes what each showed ("box: <text>",
// or the error list's caption and lines).
class ModalWindowCloser {
public:
    ModalWindowCloser();

    const QStringList& seen() const { return seen_; }

private:
    void closeActiveModal();

    QTimer timer_;
    QStringList seen_;
};

}  // namespace quelm::testing
