/*
 * Places windows on screen: either centred on the primary screen's free area, or moved and resized
 * so they lie wholly on one screen.
 */
#include "platform/ui/qt/centre_on_screen.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quelm {

void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Subtracting the window's own centre puts its centre on the screen's. With no primary
        // screen, nothing moves.
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
}

void keepOnScreen(QWidget& window) {
    const QRect wanted = window.geometry();
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The layout's minimum holds once the window is shown, so it counts here already.
    const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
    QRect kept(wanted.topLeft(), wanted.size().boundedTo(available.size()).expandedTo(least));
    // Right edges are inclusive, hence the +1: on an area spanning 0 to 1919, a 400-wide window
    // may start at 1520 at most. The max keeps the upper bound from falling below the lower one
    // when the window is wider than the area.
    kept.moveLeft(std::clamp(kept.left(), available.left(),
                             std::max(available.left(), available.right() - kept.width() + 1)));
    kept.moveTop(std::clamp(kept.top(), available.top(),
                            std::max(available.top(), available.bottom() - kept.height() + 1)));
    window.setGeometry(kept);
}

}  // namespace quelm
