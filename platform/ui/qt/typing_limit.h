#pragma once

class QLineEdit;
class QString;

namespace quelm {

// Limits what the user types into `edit` to `length` characters, as a Windows edit's text limit
// does: a longer text that the program shows with setTextWhole() stays whole, and the user can
// shorten it but never lengthen it again.
void limitTyping(QLineEdit& edit, int length);

// Shows `text` in an edit of limitTyping() whole, however long it is.
void setTextWhole(QLineEdit& edit, const QString& text);

}  // namespace quelm
