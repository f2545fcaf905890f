/*
 * Copies the text one UTF-16 unit at a time. A control character other than line feed and tab
 * becomes a lowercase hex escape, so ESC (0x1B) is shown as \x1b.
 */
#include "common/printable_text.h"

namespace quelm {

QString printableText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (character.category() != QChar::Other_Control || code == u'\n' || code == u'\t') {
            shown.append(character);
        } else if (code <= 0xFF) {
            shown.append(QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0')));
        } else {
            shown.append(QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0')));
        }
    }
    return shown;
}

}  // namespace quelm
