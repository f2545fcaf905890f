#pragma once

class QWidget;

namespace quelm {

// Dialogs of the system open centred on the screen, whoever owns them.
void centreOnScreen(QWidget& window);

// Moves the window, and cuts it down to no less than its minimum size, so that it lies wholly on
// the screen its centre is on, or on the primary screen when that is on none: a place stored by
// an earlier run may be on a screen since removed, or edited by hand.
void keepOnScreen(QWidget& window);

}  // namespace quelm
