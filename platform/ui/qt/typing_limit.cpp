#include "platform/ui/qt/typing_limit.h"

#include <QLineEdit>

#include <algorithm>

namespace quelm {

void limitTyping(QLineEdit& edit, int length) {
    edit.setMaxLength(length);
    // A long text that the user shortens takes the limit down with it, to `length` at least.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit, length](const QString& text) {
        const int limit = std::max(length, static_cast<int>(text.size()));
        if (limit < edit.maxLength()) {
            // A new limit puts the text in afresh, which would move the cursor to its end.
            const int cursor = edit.cursorPosition();
            edit.setMaxLength(limit);
            edit.setCursorPosition(cursor);
        }
    });
}

void setTextWhole(QLineEdit& edit, const QString& text) {
    edit.setMaxLength(std::max(edit.maxLength(), static_cast<int>(text.size())));
    edit.setText(text);
}

}  // namespace quelm
