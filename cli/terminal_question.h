#pragma once

#include <QString>

namespace quelm::cli {

// Whether a user is there to answer: standard input is a terminal and --yes was not given.
bool userCanAnswer(bool assumeYes);

// Asks `question` on stderr and reads the answer from standard input: true only for y or yes,
// so that a bare Enter keeps things as they are.
bool userSaysYes(const QString& question);

}  // namespace quelm::cli
