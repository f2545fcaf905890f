/*
 * Prints Qt strings and byte arrays in quotes for GoogleTest failure messages.
 */
#include "tests/support/qt_printers.h"

#include <iomanip>

void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* stream) {
    *stream << '"';
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // Quote and backslash are escaped as well, as \x22 and \x5c, so the quotes around the
        // output are never confused with quotes inside it.
        if (code >= 0x20 && code < 0x7f && byte != '"' && byte != '\\') {
            *stream << byte;
        } else {
            *stream << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int{code}
                    << std::dec;
        }
    }
    *stream << '"';
}
