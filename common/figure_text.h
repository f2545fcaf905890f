#pragma once

#include <QString>

namespace quelm {

// Hours and rates as the journal's readers see them: up to 15 significant digits (what a double
// holds for certain), a full stop whatever the locale, no trailing zeros ("37.5", "13").
QString figureText(double value);

}  // namespace quelm
