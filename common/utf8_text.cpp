/*
 * Decodes and checks UTF-8 with stateless decoders, so no state is carried from one call to the
 * next.
 */
#include "common/utf8_text.h"

#include <QStringDecoder>

#include <algorithm>

namespace quelm {

QString storedUtf8Text(QByteArrayView bytes) {
    // Without a leading byte-order mark the plain conversion gives the same characters. With one,
    // ConvertInitialBom keeps U+FEFF as the first character.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes);
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool isValidUtf8(QByteArrayView bytes) {
    // Pure ASCII is valid UTF-8, so the decoder is not needed.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        return true;  // ASCII, as most stored text is
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace quelm
