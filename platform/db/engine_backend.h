#pragma once

// What a table or query needs of the store behind it: a connection that runs statements and
// prepares them. A table file's connection is SQLite's; a server database's is the server's.
// Only engine_connection.cpp and the two implementations include this.

#include "platform/db/engine_connection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace quelm::db {

class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void bind(const QVariantList& values) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString declaredType(int column) const = 0;
    virtual QVariant value(int column) const = 0;
};

class ConnectionBackend {
public:
    virtual ~ConnectionBackend() = default;
    virtual SqlDialect dialect() const = 0;
    virtual void execute(const QString& sql, const QVariantList& values) = 0;
    virtual std::unique_ptr<StatementBackend> prepare(const QString& sql) = 0;
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    virtual qint64 lastInsertRowid() const = 0;
    virtual qint64 changes() const = 0;
};

// SQLite's connection to a table file or to a database in memory, as EngineConnection describes.
std::unique_ptr<ConnectionBackend> sqliteBackend(const QString& path, EngineConnection::Mode mode);

}  // namespace quelm::db
