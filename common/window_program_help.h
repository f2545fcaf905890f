#pragma once

#include <optional>

namespace quelm {

// What a windowed program says about itself, for --help (and the manual page made from it).
struct WindowProgramHelp {
    const char* name;         // "Ferrobin"
    const char* usage;        // the arguments after the name, empty when it takes none
    const char* description;  // a paragraph: what its window does
};

// Answers "--help" (or "-h") and "--version" as the program's only argument, on stdout, before the
// program makes its application object, so that neither opens a window or needs a display.
// Returns the exit status when it answered, nothing otherwise.
std::optional<int> answerHelpOrVersion(int argc, char** argv, const WindowProgramHelp& help);

}  // namespace quelm
