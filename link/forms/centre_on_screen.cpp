/*
 * Centres a window on the primary screen's available area; with no primary screen it stays where
 * it is.
 */
#include "link/forms/centre_on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quelm::link {

void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
}

}  // namespace quelm::link
