#pragma once

class QWidget;

namespace quelm {

// Dialogs of the system open centred on the screen, whoever owns them.
void centreOnScreen(QWidget& window);

}  // namespace quelm
