#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace quelm::db {

class Session;

// The engine's alias file, in the ini folder: one section per server database, named by its
// alias, with the parameters its database object gets.
inline constexpr char kAliasFileName[] = "QUELMDB.INI";

struct DatabaseAlias {
    QString name;
    // Keys spelled as the engine spells them ("DBTYPE", "Socket", ...), in file order.
    QList<QPair<QString, QString>> params;
};

// The aliases of the alias file at `path`; none when the file does not exist. Each section needs
// "DBTYPE"=MYSQL, "Database", "User", and either "Socket" or "Host" with "Port"; "DBOwner" and
// "PasswordFile" may be added. An unknown or repeated key, a missing parameter, both or neither
// of a socket and a host, a password written in the file, a repeated alias or a line that is no
// section or key is an Error naming the file and the line. No value is ever quoted in an error,
// as a misplaced password may be one.
std::vector<DatabaseAlias> readDatabaseAliases(const QString& path);

// Makes every alias of the ini folder's alias file a database object of the session, so that a
// database name that is an alias opens its tables on the server; any other name still names a
// folder. Errors as readDatabaseAliases.
void addDatabaseAliases(Session& session);

// Whether the name is an alias of the ini folder's alias file (without regard to case), and so
// names a server database rather than a folder. Errors as readDatabaseAliases.
bool isDatabaseAlias(const QString& name);

}  // namespace quelm::db
