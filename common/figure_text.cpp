/*
 * QString::number ignores the locale, so the decimal point is a full stop.
 */
#include "common/figure_text.h"

namespace quelm {

QString figureText(double value) {
    return QString::number(value, 'g', 15);
}

}  // namespace quelm
