#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace quelm::db {

class EngineConnection;
struct StoredPassword;

// A database object: a name that tables and queries attach to, with its parameters. "PATH" is
// the folder of its table files; "DBTYPE" "MYSQL" or "MSSQL" marks a server database, whose
// tables go by their physical names; "DBOwner" is the owner prefix of server table names. A
// MYSQL object with "Socket" or "Host" is on a database server (server_connection.h); any other
// keeps its tables in its folder, in the same folder-of-files form.
class Database {
public:
    explicit Database(QString name) : name_(std::move(name)) {}

    const QString& DatabaseName() const { return name_; }
    // Parameter names compare without regard to case; a missing one reads empty.
    QString Param(const QString& name) const;
    void SetParam(const QString& name, const QString& value);

    bool Connected() const { return connected_; }
    // Connecting checks that the folder exists; a database on a server is connected table by
    // table.
    void Open();
    void Close() { connected_ = false; }

    QString folder() const;
    bool isServerDatabase() const;

private:
    QString name_;
    QList<QPair<QString, QString>> params_;
    bool connected_ = false;
};

// Where a table lives: its file and the SQL table inside it.
struct TableLocation {
    QString filePath;
    QString sqlName;
};

// A session holds database objects by name and the passwords that open protected tables.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Names compare without regard to case; adding a name twice is an engine error.
    Database& AddDatabase(const QString& name);
    Database* FindDatabase(const QString& name) const;
    // The database object of that name when it is on a database server; null otherwise.
    Database* serverDatabase(const QString& name) const;
    void RemoveDatabase(const QString& name);

    void AddPassword(const QString& password);
    void RemovePassword(const QString& password);
    bool holdsPasswordFor(const StoredPassword& stored) const;

    // File names of the database's folder that match the pattern ("*.db"), any letter case,
    // sorted; empty when the folder does not exist. On a server: the names of its tables (but
    // the engine's own) whose name with ".db" matches.
    QStringList GetTableNames(const QString& databaseName, const QString& pattern) const;

    // A database name that is not a database object of this session names a folder. A table
    // name without an extension gets ".db", except in a server database, where ".db" is always
    // added and the name itself is the SQL table's name. A missing file is looked for again
    // without regard to letter case, as files copied from other systems may be named. A table of
    // a database on a server has no file: its "path" is "<database object>:<table>".
    TableLocation locateTable(const QString& databaseName, const QString& tableName) const;

    // From now on the session reads each database server as of one moment: its tables opened
    // read-only and its queries share one connection per database object, in one transaction
    // that sees what was committed before it began and nothing after, so that a run of reads
    // never mixes old and new rows. A table that another program replaces or empties meanwhile
    // (a copy swapping its tables in, a TRUNCATE) is then an error, never a part of its rows.
    // Folders are read as before.
    void readServersAsOfOneMoment();
    // That shared connection for the database object, begun at its first use; null unless the
    // session reads as of one moment. A failure to connect names `subject`, the table that asked.
    std::shared_ptr<EngineConnection> momentConnection(const Database& database,
                                                       const QString& subject = {}) const;

private:
    QString folderOf(const QString& databaseName, Database** database) const;

    std::vector<std::unique_ptr<Database>> databases_;
    QStringList passwords_;
    // Hashes already matched, so that reopening a protected table costs no key derivation.
    mutable QSet<QByteArray> matchedHashes_;
    bool asOfOneMoment_ = false;
    // By database object name, in upper case.
    mutable std::map<QString, std::shared_ptr<EngineConnection>> momentConnections_;
};

}  // namespace quelm::db
