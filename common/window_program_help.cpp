/*
 * Compares argv[1] with exact spellings and prints with printf, so nothing of Qt is needed and no
 * window or display is involved.
 */
#include "common/window_program_help.h"

#include "common/product_version.h"

#include <cstdio>
#include <cstring>

namespace quelm {

std::optional<int> answerHelpOrVersion(int argc, char** argv, const WindowProgramHelp& help) {
    // Anything other than exactly one argument goes on to the program, so "--help --version" is
    // not answered here.
    if (argc != 2) {
        return std::nullopt;
    }
    const char* argument = argv[1];
    if (std::strcmp(argument, "--version") == 0) {
        std::printf("%s %s\n", help.name, productVersion());
        return 0;
    }
    if (std::strcmp(argument, "--help") != 0 && std::strcmp(argument, "-h") != 0) {
        return std::nullopt;
    }
    // The space before usage is printed only when usage is not empty, so a program with no
    // arguments shows "Usage: NAME" with nothing after it. Both answers return exit status 0.
    std::printf(
        "Usage: %s%s%s\n\n%s\n\n"
        "Options:\n"
        "  -h, --help     print this help and end\n"
        "  --version      print the version and end\n\n"
        "Environment:\n"
        "  QUELM_REGISTRY      the folder of the registry files\n"
        "  QUELM_WINDIR        the folder of the ini files\n"
        "  QUELM_MESSAGES      \"console\" shows message boxes on stderr instead\n"
        "  QT_QPA_PLATFORM     \"offscreen\" runs without a display\n",
        help.name, *help.usage != '\0' ? " " : "", help.usage, help.description);
    return 0;
}

}  // namespace quelm
