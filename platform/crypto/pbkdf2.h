#pragma once

#include <QByteArray>

namespace quelm {

// The highest count a stored hash may ask for: a few seconds of work. Stored hashes with more are
// refused rather than keeping a connect busy for minutes.
inline constexpr int kMostPbkdf2Iterations = 10000000;

// PBKDF2 (RFC 8018) with HMAC-SHA-256 and one block of output: the 32-byte key that stored
// passwords are compared by.
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations);

}  // namespace quelm
