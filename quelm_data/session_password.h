#pragma once

namespace quelm::data {

// The master password of Quelm's protected tables, added to a session before any of them is
// opened. Seven characters, as the tables were protected with.
inline constexpr char kBuiltInSessionPassword[] = "Vq7#Lmt";

}  // namespace quelm::data
