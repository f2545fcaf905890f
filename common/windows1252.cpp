/*
 * Converts one unit at a time. Bytes 0x80 to 0x9F go through a 32-entry table, and every other
 * byte is the code point of the same number. Encoding reverses this: Latin-1 characters map
 * directly, and the rest are found by a linear search of the table.
 */
#include "common/windows1252.h"

#include <array>

namespace quelm {

namespace {

// Code points of bytes 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined map to
// themselves, as the Windows conversion functions do.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encode(QChar character) {
    const char16_t code = character.unicode();
    // These ranges are their own byte, so é (U+00E9) is written as 0xE9.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<char>(code);
    }
    // The table index is the byte's offset from 0x80, so a match at index i gives byte 0x80 + i.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == code) {
            return static_cast<char>(0x80 + i);
        }
    }
    // Surrogate halves land here too, so a character above U+FFFF is written as two '?'.
    return '?';
}

}  // namespace

QString fromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        text.append(code >= 0x80 && code < 0xA0 ? QChar(kHighControls[code - 0x80])
                                                : QChar(char16_t{code}));
    }
    return text;
}

QByteArray toWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar character : text) {
        bytes.append(encode(character));
    }
    return bytes;
}

}  // namespace quelm
