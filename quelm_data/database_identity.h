#pragma once

#include <QString>

namespace quelm::db {
class Session;
}

namespace quelm::data {

// Where a database of the session really is, in words that two names of the same data share: a
// folder's path with every link followed; for a server database the server (its host name and
// data folder, as it reports them) and the database it answers with. Two aliases of one database,
// one by socket and one by host and port, give the same words; a folder that does not exist yet
// gives its absolute path.
QString databaseIdentity(const db::Session& session, const QString& database);

}  // namespace quelm::data
