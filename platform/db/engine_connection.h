#pragma once

#include "platform/sqlite/sqlite_connection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace quelm::db {

class ConnectionBackend;
class StatementBackend;
class Database;

// Which SQL the connection speaks: SQLite's, or the database server's (quoted names in double
// quotes there too, "<=>" for a comparison where NULL matches NULL).
enum class SqlDialect { Sqlite, Server };

// A connection to one table file (or to a query's database in memory) as the engine keeps it:
// it waits for other programs' commits, and a post commits without forcing it to disk. Or a
// connection to a server database (serverConnection). Every failure is an EngineError.
class EngineConnection {
public:
    using Mode = SqliteConnection::Mode;

    EngineConnection(const QString& path, Mode mode);
    explicit EngineConnection(std::unique_ptr<ConnectionBackend> backend);
    ~EngineConnection();
    EngineConnection(EngineConnection&&) noexcept;
    EngineConnection& operator=(EngineConnection&&) noexcept;

    SqlDialect dialect() const;
    // Runs one statement that returns no rows.
    void execute(const QString& sql, const QVariantList& values = {});
    // A transaction that writes: on a file it takes the write lock at once.
    void beginWrite();
    void commit();
    // Ends the open transaction, dropping its changes; a failure of its own is not reported.
    void rollback() noexcept;
    qint64 lastInsertRowid() const;
    // Rows changed (or, on a server, matched) by the last statement.
    qint64 changes() const;
    // What runs it, for the backend that made it (server_connection.h).
    ConnectionBackend& backend() const { return *backend_; }

private:
    friend class EngineStatement;

    std::unique_ptr<ConnectionBackend> backend_;
};

// A prepared statement whose failures are EngineErrors; finalized with the object, so that no
// read transaction outlives its use.
class EngineStatement {
public:
    EngineStatement(const EngineConnection& connection, const QString& sql);
    ~EngineStatement();

    void bind(const QVariantList& values);
    // True when a row is ready; false when the statement is done.
    bool step();
    // Ready for new bindings and another run; ends the statement's read transaction.
    void reset();
    int columnCount() const;
    QString columnName(int column) const;
    // The declared type of the column the result comes from; empty for an expression.
    QString declaredType(int column) const;
    // NULL is an invalid QVariant; integers come as qint64, reals as double, text as QString.
    QVariant value(int column) const;

private:
    std::unique_ptr<StatementBackend> statement_;
};

}  // namespace quelm::db
