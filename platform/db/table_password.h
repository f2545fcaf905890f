#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quelm::db {

class EngineConnection;

// A table protected by a password keeps, in its own file, the one-row table
// "quelm_table_password" (salt, iterations, hash): PBKDF2 with HMAC-SHA-256 over the password's
// UTF-8 bytes, 32 bytes of hash, salt and hash as lower-case hex. On a server the table
// "quelm_table_password" of the database holds one such row per protected table, under its name
// (table_name).
struct StoredPassword {
    QByteArray salt;
    int iterations = 0;
    QByteArray hash;
};

inline constexpr int kDefaultPasswordIterations = 20000;

std::optional<StoredPassword> readStoredPassword(const EngineConnection& connection,
                                                 const QString& sqlName);
bool passwordMatches(const StoredPassword& stored, const QString& password);
// Protects the table in that file, replacing any password it had.
void writeStoredPassword(EngineConnection& connection, const QString& sqlName,
                         const QString& password, int iterations = kDefaultPasswordIterations);

}  // namespace quelm::db
