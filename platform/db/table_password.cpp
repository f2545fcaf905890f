#include "platform/db/table_password.h"

#include "platform/db/engine_error.h"
#include "platform/db/sqlite_connection.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace quelm::db {

namespace {

constexpr int kSaltBytes = 16;

bool hasPasswordTable(const SqliteConnection& connection) {
    SqliteStatement statement(connection,
                              QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' "
                                             "AND name = 'quelm_table_password'"));
    return statement.step();
}

}  // namespace

// PBKDF2 (RFC 8018) with one block: the hash is exactly as long as HMAC-SHA-256's output.
QByteArray derivePasswordHash(const QString& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
    QByteArray blockIndex(4, '\0');
    qToBigEndian<quint32>(1, blockIndex.data());
    mac.addData(salt);
    mac.addData(blockIndex);
    QByteArray round = mac.result();
    QByteArray result = round;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(round);
        round = mac.result();
        for (qsizetype b = 0; b < result.size(); ++b) {
            result[b] = static_cast<char>(result[b] ^ round[b]);
        }
    }
    return result;
}

std::optional<StoredPassword> readStoredPassword(const SqliteConnection& connection) {
    if (!hasPasswordTable(connection)) {
        return std::nullopt;
    }
    SqliteStatement statement(
        connection,
        QStringLiteral("SELECT salt, iterations, hash FROM quelm_table_password LIMIT 1"));
    if (!statement.step()) {
        return std::nullopt;
    }
    StoredPassword stored;
    stored.salt = QByteArray::fromHex(statement.value(0).toString().toLatin1());
    stored.iterations = statement.value(1).toInt();
    stored.hash = QByteArray::fromHex(statement.value(2).toString().toLatin1());
    if (stored.iterations < 1 || stored.hash.isEmpty()) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("The table's password record is malformed."));
    }
    return stored;
}

bool passwordMatches(const StoredPassword& stored, const QString& password) {
    return derivePasswordHash(password, stored.salt, stored.iterations) == stored.hash;
}

void writeStoredPassword(SqliteConnection& connection, const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = derivePasswordHash(password, salt, iterations);
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        connection.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS quelm_table_password "
                           "(salt TEXT, iterations INTEGER, hash TEXT)"));
        connection.execute(QStringLiteral("DELETE FROM quelm_table_password"));
        connection.execute(
            QStringLiteral("INSERT INTO quelm_table_password VALUES (?, ?, ?)"),
            {QString::fromLatin1(salt.toHex()), iterations, QString::fromLatin1(hash.toHex())});
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

}  // namespace quelm::db
