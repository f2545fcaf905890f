#pragma once

#include "platform/db/engine_connection.h"

#include <QString>

namespace quelm::db {

class Database;

// How long a connection waits for the server to answer a statement before it fails: the
// database object's "ReadTimeout" in seconds, 1 to kLongestReadTimeoutSeconds.
inline constexpr int kDefaultReadTimeoutSeconds = 60;
inline constexpr int kLongestReadTimeoutSeconds = 3600;

// Whether the database object names a database server: "DBTYPE" "MYSQL" with "Socket", or with
// "Host" (and "Port"). Without them a MYSQL object is a folder of table files, as an MSSQL one
// always is.
bool isOnServer(const Database& database);
// Where the server is, for messages: its socket, or host:port.
QString serverAddress(const Database& database);

// A new connection to the database object's server database, its own login: "Database",
// "User" and the password of "PasswordFile" (readServerPassword; without it the server's own
// login of the system user). Every failure of it and of its statements is an engine error naming
// the database object, the server and `subject` (the table it serves, when it serves one), and
// never the password.
EngineConnection serverConnection(const Database& database, const QString& subject);

// Another handle on the server connection `shared` (made by serverConnection), in its
// transaction, whose failures name `subject`. It must end before `shared` does.
EngineConnection serverConnectionSharing(const EngineConnection& shared, const QString& subject);

// How many statements this program has sent to database servers, so that a test can tell how
// many round trips a read takes.
qint64 serverStatementsSent();

// The tables of the server database but the engine's own ("quelm_..."), sorted without regard
// to case, whose name followed by ".db" matches the wildcard pattern.
QStringList serverTableNames(const Database& database, const QString& pattern);

}  // namespace quelm::db
