#pragma once

class QWidget;

namespace quelm::link {

// The link's windows open centred on the screen, whoever owns them.
void centreOnScreen(QWidget& window);

}  // namespace quelm::link
