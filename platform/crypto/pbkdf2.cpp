#include "platform/crypto/pbkdf2.h"

#include <QMessageAuthenticationCode>
#include <QtEndian>

namespace quelm {

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray blockNumber(4, '\0');
    qToBigEndian<quint32>(1, blockNumber.data());
    mac.addData(salt);
    mac.addData(blockNumber);
    QByteArray round = mac.result();
    QByteArray key = round;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(round);
        round = mac.result();
        for (qsizetype b = 0; b < key.size(); ++b) {
            key[b] = static_cast<char>(key[b] ^ round[b]);
        }
    }
    return key;
}

}  // namespace quelm
