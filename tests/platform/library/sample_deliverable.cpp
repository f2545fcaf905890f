#include "common/export_abi.h"

// A deliverable-shaped library for the loader's tests: one export taking a text argument.
QUELM_EXPORT int QUELM_REGISTER_CALL TextLength(const char* text) {
    return static_cast<int>(quelm::readTextArgument(text).size());
}
