/*
 * Returns QUELM_VERSION, a string macro defined by the build.
 */
#include "common/product_version.h"

namespace quelm {

const char* productVersion() {
    return QUELM_VERSION;
}

}  // namespace quelm
