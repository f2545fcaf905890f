#pragma once

#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace quelm::db {

// A connection to one table file (or to a query's database in memory) as the engine keeps it:
// it waits for other programs' commits, and a post commits without forcing it to disk. Every
// failure is an EngineError.
class EngineConnection {
public:
    using Mode = SqliteConnection::Mode;

    EngineConnection(const QString& path, Mode mode);

    // Runs one statement that returns no rows.
    void execute(const QString& sql, const QVariantList& values = {});
    // Ends the open transaction, dropping its changes; see SqliteConnection::rollback.
    void rollback() noexcept { connection_.rollback(); }
    qint64 lastInsertRowid() const { return connection_.lastInsertRowid(); }
    // Rows changed by the last statement.
    qint64 changes() const { return connection_.changes(); }

private:
    friend class EngineStatement;

    SqliteConnection connection_;
};

// A prepared statement whose failures are EngineErrors; finalized with the object, so that no
// read transaction outlives its use.
class EngineStatement {
public:
    EngineStatement(const EngineConnection& connection, const QString& sql);

    void bind(const QVariantList& values);
    // True when a row is ready; false when the statement is done.
    bool step();
    // Ready for new bindings and another run; ends the statement's read transaction.
    void reset();
    int columnCount() const { return statement_.columnCount(); }
    QString columnName(int column) const { return statement_.columnName(column); }
    // The declared type of the column the result comes from; empty for an expression.
    QString declaredType(int column) const { return statement_.declaredType(column); }
    // NULL is an invalid QVariant; integers come as qint64, reals as double, text as QString.
    QVariant value(int column) const { return statement_.value(column); }

private:
    SqliteStatement statement_;
};

}  // namespace quelm::db
