#pragma once

#include <QByteArrayView>
#include <QString>

namespace quelm {

// Stored UTF-8 text as the characters it holds. QString::fromUtf8 drops a leading byte-order
// mark (U+FEFF), which a stored value keeps as its first character.
QString storedUtf8Text(QByteArrayView bytes);

// Whether the bytes are UTF-8 that decodes without a replaced byte.
bool isValidUtf8(QByteArrayView bytes);

}  // namespace quelm
