/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA256, storing each as scheme, iteration count,
 * base64 salt and base64 hash joined by '$'. hashPassword draws a fresh 16-byte salt from the
 * system generator on every call. passwordMatches decodes the stored text, refuses counts above
 * kMostPbkdf2Iterations and compares in constant time. unmatchableHash builds a text of the same
 * form that no password can match.
 */
#include "platform/payroll_store/password_hash.h"

#include "platform/crypto/pbkdf2.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/store_failure.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

namespace quelm::payroll {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;  // one SHA-256 block of output

// Compares in time that does not depend on where the texts differ.
bool sameBytes(const QByteArray& left, const QByteArray& right) {
    if (left.size() != right.size()) {
        return false;
    }
    // ORing every byte's XOR leaves a nonzero bit if any byte differs, without stopping at the
    // first difference.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i) {
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    }
    return difference == 0;
}

QString encode(int iterations, const QByteArray& salt, const QByteArray& hash) {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

struct DecodedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Empty (no iterations) for a text that is not such a hash.
DecodedHash decode(const QString& encoded) {
    const QStringList parts = encoded.split(QLatin1Char('$'));
    bool numeric = false;
    // Exactly four '$' pieces are needed; any other count, or a count that is not a number, gives
    // 0 and so the empty result.
    const int iterations = parts.size() == 4 ? parts[1].toInt(&numeric) : 0;
    if (!numeric || iterations < 1 || parts[0] != QLatin1String(kScheme)) {
        return {};
    }
    // The base64 parts are not validated; malformed ones decode to bytes that simply fail to
    // match.
    return {iterations, QByteArray::fromBase64(parts[2].toLatin1()),
            QByteArray::fromBase64(parts[3].toLatin1())};
}

}  // namespace

QString hashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return encode(iterations, salt, pbkdf2HmacSha256(password.toUtf8(), salt, iterations));
}

bool passwordMatches(const QString& password, const QString& encoded) {
    const DecodedHash stored = decode(encoded);
    // Checked before deriving, so a stored count cannot make a single check run for an unbounded
    // time.
    if (stored.iterations > kMostPbkdf2Iterations) {
        throw StoreFailure(kUnspecifiedError,
                           QStringLiteral("The stored password hash asks for %1 iterations; at "
                                          "most %2 are allowed")
                               .arg(stored.iterations)
                               .arg(kMostPbkdf2Iterations));
    }
    // A text that does not decode matches no password and raises no error.
    return stored.iterations > 0 &&
           sameBytes(pbkdf2HmacSha256(password.toUtf8(), stored.salt, stored.iterations),
                     stored.hash);
}

QString unmatchableHash(const QString& like) {
    // Reuses the count from `like` when it has one, so checking a password against the result
    // costs as much derivation as checking against `like`.
    const int iterations = decode(like).iterations;
    // A stored hash one byte short never equals a derived one.
    return encode(iterations > 0 ? iterations : kPasswordIterations, QByteArray(kSaltBytes, '\0'),
                  QByteArray(kHashBytes - 1, '\0'));
}

}  // namespace quelm::payroll
