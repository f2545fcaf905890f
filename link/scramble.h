#pragma once

#include <QString>

namespace quelm {

class Registry;

// The key that scrambles stored payroll passwords unless the machine sets its own.
inline constexpr char kBuiltInScrambleKey[] = "Qv7#mT2@xL";
// Where a machine sets its own key: one key for every user of the machine, in the value
// "ScrambleKey" below HKEY_LOCAL_MACHINE, exactly 10 printable ASCII characters.
inline constexpr char kScrambleKeyKey[] = "SOFTWARE\\Veltran\\Link Security";
inline constexpr char kScrambleKeyValue[] = "ScrambleKey";

// Mode "E" scrambles `text` behind a random seed; mode "D" unscrambles a scrambled text; any
// other mode (the comparison is exact) gives an empty text. Characters are taken as their
// Windows-1252 codes (1 to 255), as passwords have always been stored. Unscrambling throws
// quelm::Error when the text is shorter than the two seed digits or not hexadecimal. `key` must
// not be empty.
QString ScrambleText(const QString& mode, const QString& text, const QString& key);

// Scrambling with a given seed (0 to 255), which ScrambleText draws at random on every call.
QString scrambleWithSeed(const QString& text, const QString& key, int seed);

// The machine's ScrambleKey, or kBuiltInScrambleKey when it sets none. Throws quelm::Error when
// the value is not a string of exactly 10 printable ASCII characters.
QString readScrambleKey(const Registry& registry);

}  // namespace quelm
