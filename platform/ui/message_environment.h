#pragma once

#include "platform/ui/message_seam.h"

#include <QList>

namespace quelm {

// QUELM_MESSAGES=console turns every program's boxes into lines on stderr, so that installers and
// scripts can run even the windowed programs without a display.
bool consoleMessagesChosen();

// The answers of QUELM_ANSWERS ("retry,cancel"): button names in order, any letter case, blanks
// around them ignored. A name that is no button answers nothing (the box takes its default).
QList<MessageButton> answersFromEnvironment();

// The button a name stands for ("retry"); None for any other word.
MessageButton buttonNamed(const QString& name);

}  // namespace quelm
