#pragma once

// How a test hands its database to a helper program: a folder as it is, a database object on
// the test server as "server:" and its parameters ("Socket=...;Database=...;...").

#include "platform/db/session.h"

#include <QString>
#include <QStringList>

namespace quelm::db::testing {

inline const QString kServerDatabaseName = QStringLiteral("QSRV");

inline QString serverAddressPrefix() {
    return QStringLiteral("server:");
}

// The database name to open tables of: the folder, or the object the address adds to the session.
inline QString addDatabaseOfAddress(Session& session, const QString& address) {
    if (!address.startsWith(serverAddressPrefix())) {
        return address;
    }
    Database& database = session.AddDatabase(kServerDatabaseName);
    database.SetParam(QStringLiteral("DBTYPE"), QStringLiteral("MYSQL"));
    for (const QString& pair : address.mid(serverAddressPrefix().size()).split(QLatin1Char(';'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0) {
            database.SetParam(pair.left(equals), pair.mid(equals + 1));
        }
    }
    return kServerDatabaseName;
}

}  // namespace quelm::db::testing
