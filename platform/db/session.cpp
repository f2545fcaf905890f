/*
 * Keeps the program's named databases and the passwords given to the session, and resolves a table
 * name in a database to either a server table or a file in a folder. A Database is a list of named
 * parameters looked up without regard to case. Session owns its Databases through unique_ptr and
 * finds them by name without regard to case. Once readServersAsOfOneMoment has been called,
 * momentConnection hands out one snapshot transaction per server database, shared by every later
 * read of that database.
 */
#include "platform/db/session.h"

#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "platform/db/table_password.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::db {

namespace {

// An exact path that exists, or an absolute name, is used as given. Otherwise the parent folder is
// searched without regard to case, so "Orders.db" finds "ORDERS.DB"; with no match the exact path
// comes back unchanged.
QString fileNameIn(const QDir& folder, const QString& fileName) {
    const QString exact = folder.filePath(fileName);
    if (QFileInfo::exists(exact) || QFileInfo(fileName).isAbsolute()) {
        return exact;
    }
    const QFileInfo wanted(exact);
    const QDir parent = wanted.dir();
    for (const QString& entry : parent.entryList(QDir::Files)) {
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0) {
            return parent.filePath(entry);
        }
    }
    return exact;
}

// The salt, the iteration count in decimal and the hash together identify one stored password in
// matchedHashes_.
QByteArray hashKey(const StoredPassword& stored) {
    return stored.salt + QByteArray::number(stored.iterations) + stored.hash;
}

}  // namespace

QString Database::Param(const QString& name) const {
    for (const auto& param : params_) {
        // The first parameter whose name matches in any case wins; a missing parameter gives a
        // null QString.
        if (param.first.compare(name, Qt::CaseInsensitive) == 0) {
            return param.second;
        }
    }
    return QString();
}

void Database::SetParam(const QString& name, const QString& value) {
    for (auto& param : params_) {
        if (param.first.compare(name, Qt::CaseInsensitive) == 0) {
            // An existing parameter keeps the first spelling of its name and takes the new value.
            param.second = value;
            return;
        }
    }
    params_.append({name, value});
}

QString Database::folder() const {
    return Param(QStringLiteral("PATH"));
}

bool Database::isServerDatabase() const {
    const QString type = Param(QStringLiteral("DBTYPE"));
    // True also for a MYSQL or MSSQL database kept in a folder, unlike isOnServer.
    return type == QLatin1String("MYSQL") || type == QLatin1String("MSSQL");
}

void Database::Open() {
    // A server database is marked connected without any connection being made or any folder being
    // checked.
    if (isOnServer(*this)) {
        connected_ = true;
        return;
    }
    // An empty PATH means the current folder.
    if (!QFileInfo(folder().isEmpty() ? QStringLiteral(".") : folder()).isDir()) {
        throw EngineError(
            EngineErrorCode::General,
            QStringLiteral("Database %1: the folder \"%2\" does not exist.").arg(name_, folder()));
    }
    connected_ = true;
}

Session::Session() = default;
Session::~Session() = default;

Database& Session::AddDatabase(const QString& name) {
    if (FindDatabase(name) != nullptr) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("A database named %1 already exists.").arg(name));
    }
    // Held through unique_ptr, so the returned reference stays valid as the vector grows.
    databases_.push_back(std::make_unique<Database>(name));
    return *databases_.back();
}

Database* Session::FindDatabase(const QString& name) const {
    for (const auto& database : databases_) {
        if (database->DatabaseName().compare(name, Qt::CaseInsensitive) == 0) {
            return database.get();
        }
    }
    return nullptr;
}

Database* Session::serverDatabase(const QString& name) const {
    Database* database = FindDatabase(name);
    return database != nullptr && isOnServer(*database) ? database : nullptr;
}

void Session::RemoveDatabase(const QString& name) {
    std::erase_if(databases_, [&name](const std::unique_ptr<Database>& database) {
        return database->DatabaseName().compare(name, Qt::CaseInsensitive) == 0;
    });
}

void Session::AddPassword(const QString& password) {
    if (!passwords_.contains(password)) {
        passwords_.append(password);
    }
}

void Session::RemovePassword(const QString& password) {
    passwords_.removeAll(password);
    // Cached matches may rest on the removed password, so all of them are forgotten and matched
    // afresh.
    matchedHashes_.clear();
}

bool Session::holdsPasswordFor(const StoredPassword& stored) const {
    const QByteArray key = hashKey(stored);
    // A stored password that has already matched skips calling passwordMatches for each session
    // password.
    if (matchedHashes_.contains(key)) {
        return true;
    }
    for (const QString& password : passwords_) {
        if (passwordMatches(stored, password)) {
            matchedHashes_.insert(key);
            return true;
        }
    }
    return false;
}

void Session::readServersAsOfOneMoment() {
    asOfOneMoment_ = true;
}

std::shared_ptr<EngineConnection> Session::momentConnection(const Database& database,
                                                            const QString& subject) const {
    if (!asOfOneMoment_) {
        return nullptr;
    }
    // Keyed by the upper-cased name, so "sales" and "Sales" share one snapshot connection.
    std::shared_ptr<EngineConnection>& connection =
        momentConnections_[database.DatabaseName().toUpper()];
    if (!connection) {
        // Only the first caller's subject names this connection's failures.
        auto begun = std::make_shared<EngineConnection>(serverConnection(database, subject));
        // The isolation level is set for the next transaction only, which the snapshot then
        // starts. Every read on this connection afterwards sees the data as of that moment.
        begun->execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        begun->execute(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"));
        connection = std::move(begun);
    }
    return connection;
}

QString Session::folderOf(const QString& databaseName, Database** database) const {
    Database* found = FindDatabase(databaseName);
    if (database != nullptr) {
        *database = found;
    }
    // A name that is no known database is taken as a folder path itself.
    QString folder = databaseName;
    if (found != nullptr) {
        if (!found->Connected()) {
            found->Open();
        }
        folder = found->folder();
    }
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

QStringList Session::GetTableNames(const QString& databaseName, const QString& pattern) const {
    if (const Database* database = serverDatabase(databaseName)) {
        return serverTableNames(*database, pattern);
    }
    const QDir folder(folderOf(databaseName, nullptr));
    // Sorted by name without regard to case, as serverTableNames is.
    return folder.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

TableLocation Session::locateTable(const QString& databaseName, const QString& tableName) const {
    if (const Database* database = serverDatabase(databaseName)) {
        // "name.db" names the same table as "name", as it names the same file in a folder.
        QString sqlName = tableName;
        if (sqlName.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) {
            sqlName.chop(3);
        }
        // For example, database Sales and table "Orders.db" give the location "Sales:Orders.db"
        // and the SQL name "Orders".
        return {database->DatabaseName() + QLatin1Char(':') + tableName, sqlName};
    }
    Database* database = nullptr;
    const QDir folder(folderOf(databaseName, &database));
    const bool server = database != nullptr && database->isServerDatabase();
    QString fileName = tableName;
    // A server-type database kept in a folder always gets ".db" appended. Otherwise only a name
    // without a suffix gets it, so "orders" becomes orders.db while "orders.dat" stays as it is.
    if (server || QFileInfo(tableName).suffix().isEmpty()) {
        fileName += QStringLiteral(".db");
    }
    TableLocation location;
    location.filePath = QFileInfo(fileNameIn(folder, fileName)).absoluteFilePath();
    // completeBaseName drops only the last suffix, so "a.b.db" gives "a.b".
    location.sqlName = server ? tableName : QFileInfo(fileName).completeBaseName();
    return location;
}

}  // namespace quelm::db
