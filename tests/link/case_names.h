#pragma once

#include <ostream>

namespace quelm::link::testing {

// A table's case prints as its name, so that test listings name cases rather than dump bytes.
// Bring it into the cases' namespace with a using-declaration.
template <typename Case>
requires requires(const Case& given) {
    given.name;
}
void PrintTo(const Case& given, std::ostream* out) {
    *out << given.name;
}

}  // namespace quelm::link::testing
