#include "platform/crypto/pbkdf2.h"

#include <nettle/pbkdf2.h>

#include <algorithm>
#include <cstdint>

namespace quelm {

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    // Nettle keeps the two HMAC pads hashed across the rounds and uses the processor's SHA
    // instructions: a login costs a fraction of hashing the pads again every round, at the same
    // strength.
    QByteArray key(32, '\0');
    pbkdf2_hmac_sha256(
        static_cast<std::size_t>(password.size()),
        reinterpret_cast<const std::uint8_t*>(password.constData()),
        static_cast<unsigned>(std::max(iterations, 1)), static_cast<std::size_t>(salt.size()),
        reinterpret_cast<const std::uint8_t*>(salt.constData()),
        static_cast<std::size_t>(key.size()), reinterpret_cast<std::uint8_t*>(key.data()));
    return key;
}

}  // namespace quelm
