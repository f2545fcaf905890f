/*
 * Draws the product picture into a transparent square pixmap on a sixteen-unit grid, so every
 * coordinate scales with the size asked for: a pale payslip with four ruled lines, then a blue
 * clock whose white hands are painted over its left half.
 */
#include "link/forms/product_picture.h"

#include <QPainter>

namespace quelm::link {

QPixmap productPicture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 32 a unit is 2 pixels, so the payslip spans x 12 to 30 and y 4 to 28.
    const qreal unit = size / 16.0;

    // The payslip.
    painter.setPen(QPen(QColor(60, 60, 60), unit * 0.5));
    painter.setBrush(QColor(250, 250, 240));
    painter.drawRect(QRectF(unit * 6, unit * 2, unit * 9, unit * 12));
    for (int line = 0; line < 4; ++line) {
        // Rules fall at 5, 7.5, 10 and 12.5 units, inside the payslip's 2 to 14.
        const qreal y = unit * (5 + 2.5 * line);
        painter.drawLine(QPointF(unit * 8, y), QPointF(unit * 13.5, y));
    }

    // The clock.
    const QPointF centre(unit * 6, unit * 9.5);
    painter.setBrush(QColor(30, 90, 170));
    painter.drawEllipse(centre, unit * 5, unit * 5);
    painter.setPen(QPen(Qt::white, unit * 0.9, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(0, -unit * 3.5));
    painter.drawLine(centre, centre + QPointF(unit * 2.5, 0));
    return picture;
}

}  // namespace quelm::link
