#pragma once

#include <QString>

namespace quelm {

// `text` as it may be printed on a terminal: control characters read from files (an ESC in a
// works number) are shown as \xHH (\uHHHH above 0xFF) instead of steering the terminal. Line
// breaks and tabs stay.
QString printableText(const QString& text);

}  // namespace quelm
