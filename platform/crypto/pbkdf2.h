#pragma once

#include <QByteArray>

namespace quelm {

// PBKDF2 (RFC 8018) with HMAC-SHA-256 and one block of output: the 32-byte key that stored
// passwords are compared by.
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations);

}  // namespace quelm
