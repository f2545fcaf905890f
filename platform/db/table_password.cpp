/*
 * Keeps a table's password as a salted PBKDF2-HMAC-SHA256 hash in a table named
 * quelm_table_password inside the table's own database, with the salt and hash stored as hex text.
 * In a table file the first row is read without a key, while on a server the rows are keyed by
 * table name. readStoredPassword checks a stored record's iteration count before passwordMatches
 * hashes with it, and writeStoredPassword replaces whatever was stored.
 */
#include "platform/db/table_password.h"

#include "platform/crypto/pbkdf2.h"
#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/table_schema.h"

#include <QRandomGenerator>

namespace quelm::db {

namespace {

constexpr int kSaltBytes = 16;
const QString kPasswordTable = QStringLiteral("quelm_table_password");

bool onServer(const EngineConnection& connection) {
    return connection.dialect() == SqlDialect::Server;
}

}  // namespace

std::optional<StoredPassword> readStoredPassword(const EngineConnection& connection,
                                                 const QString& sqlName) {
    // No password table means the table is unprotected.
    if (!tableExists(connection, kPasswordTable)) {
        return std::nullopt;
    }
    EngineStatement statement(
        connection,
        onServer(connection)
            ? QStringLiteral("SELECT salt, iterations, hash FROM quelm_table_password "
                             "WHERE table_name = ? LIMIT 1")
            : QStringLiteral("SELECT salt, iterations, hash FROM quelm_table_password LIMIT 1"));
    if (onServer(connection)) {
        statement.bind({sqlName});
    }
    if (!statement.step()) {
        return std::nullopt;
    }
    StoredPassword stored;
    stored.salt = QByteArray::fromHex(statement.value(0).toString().toLatin1());
    stored.iterations = statement.value(1).toInt();
    stored.hash = QByteArray::fromHex(statement.value(2).toString().toLatin1());
    // The upper bound below keeps a stored record from making each password check run an unbounded
    // number of hash iterations.
    if (stored.iterations < 1 || stored.hash.isEmpty()) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("The table's password record is malformed."));
    }
    if (stored.iterations > kMostPbkdf2Iterations) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("The table's password record asks for %1 iterations; at "
                                         "most %2 are allowed.")
                              .arg(stored.iterations)
                              .arg(kMostPbkdf2Iterations));
    }
    return stored;
}

bool passwordMatches(const StoredPassword& stored, const QString& password) {
    // Recomputes the hash with the stored salt and iteration count and compares the bytes.
    return pbkdf2HmacSha256(password.toUtf8(), stored.salt, stored.iterations) == stored.hash;
}

void writeStoredPassword(EngineConnection& connection, const QString& sqlName,
                         const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    // Four 32-bit words fill all 16 salt bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2HmacSha256(password.toUtf8(), salt, iterations);
    const QVariantList row{QString::fromLatin1(salt.toHex()), iterations,
                           QString::fromLatin1(hash.toHex())};
    if (onServer(connection)) {
        // The table_name primary key makes REPLACE overwrite this table's earlier row. The binary
        // collation compares names byte for byte, so names that differ only in case stay apart.
        connection.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS quelm_table_password (table_name VARCHAR(255) PRIMARY KEY, "
            "salt TEXT, iterations INTEGER, hash TEXT) COLLATE=utf8mb4_bin"));
        connection.execute(QStringLiteral("REPLACE INTO quelm_table_password VALUES (?, ?, ?, ?)"),
                           QVariantList{sqlName} + row);
        return;
    }
    // The delete and insert run in one transaction, so a failure leaves the old password in place
    // rather than none.
    connection.beginWrite();
    try {
        connection.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS quelm_table_password "
                           "(salt TEXT, iterations INTEGER, hash TEXT)"));
        connection.execute(QStringLiteral("DELETE FROM quelm_table_password"));
        connection.execute(QStringLiteral("INSERT INTO quelm_table_password VALUES (?, ?, ?)"),
                           row);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
}

}  // namespace quelm::db
