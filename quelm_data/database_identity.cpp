/*
 * Names where a database's data really is, asking the server itself for a server database and
 * resolving links for a folder.
 */
#include "quelm_data/database_identity.h"

#include "platform/db/engine_connection.h"
#include "platform/db/server_connection.h"
#include "platform/db/session.h"

#include <QFileInfo>

namespace quelm::data {

QString databaseIdentity(const db::Session& session, const QString& database) {
    if (const db::Database* server = session.serverDatabase(database)) {
        const db::EngineConnection connection = db::serverConnection(*server, QString());
        // The host, data folder and database come from the server's own answer, not from the alias
        // used to reach it.
        db::EngineStatement where(connection,
                                  QStringLiteral("SELECT @@hostname, @@datadir, DATABASE()"));
        where.step();
        return QStringLiteral("the database %1 of the server on %2 in %3")
            .arg(where.value(2).toString(), where.value(0).toString(), where.value(1).toString());
    }
    const QFileInfo folder(database);
    // Empty when the path does not exist, so a folder not made yet gives its absolute path.
    const QString real = folder.canonicalFilePath();
    return QStringLiteral("the folder %1").arg(real.isEmpty() ? folder.absoluteFilePath() : real);
}

}  // namespace quelm::data
