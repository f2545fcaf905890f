#pragma once

namespace quelm {

// The product's one version, the project's in CMake ("32.0"): what --version prints, the package
// carries and the about box shows.
const char* productVersion();

}  // namespace quelm
