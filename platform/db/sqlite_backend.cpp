// The engine's connections to table files, through SQLite.
#include "platform/db/engine_backend.h"
#include "platform/db/engine_error.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

#include <sqlite3.h>

#include <chrono>

namespace quelm::db {

namespace {

// Other programs write the same files; a writer in the middle of its commit is waited for.
constexpr std::chrono::milliseconds kBusyWait{10000};

EngineErrorCode codeOf(const SqliteError& error) {
    switch (error.primaryCode()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return EngineErrorCode::TableBusy;
        case SQLITE_CONSTRAINT:
            return EngineErrorCode::KeyViolation;
        case SQLITE_READONLY:
            return EngineErrorCode::ReadOnly;
        default:
            return EngineErrorCode::General;
    }
}

// Runs `call`; a failure of SQLite leaves it as an engine error carrying SQLite's own text after
// the file's path, since SQLite's words ("database disk image is malformed", "file is not a
// database", "database or disk is full") name neither the table nor its folder.
template <typename Call>
decltype(auto) asEngine(const QString& file, Call&& call) {
    try {
        return std::forward<Call>(call)();
    } catch (const SqliteError& error) {
        throw EngineError(codeOf(error), file.isEmpty()
                                             ? error.text()
                                             : file + QStringLiteral(": ") + error.text());
    }
}

class SqliteStatementBackend final : public StatementBackend {
public:
    SqliteStatementBackend(const SqliteConnection& connection, const QString& file,
                           const QString& sql)
        : file_(file),
          statement_(asEngine(file_, [&] { return SqliteStatement(connection, sql); })) {}

    void bind(const QVariantList& values) override {
        asEngine(file_, [&] { statement_.bind(values); });
    }
    bool step() override {
        return asEngine(file_, [&] { return statement_.step(); });
    }
    void reset() override {
        asEngine(file_, [&] { statement_.reset(); });
    }
    int columnCount() const override { return statement_.columnCount(); }
    QString columnName(int column) const override { return statement_.columnName(column); }
    QString declaredType(int column) const override { return statement_.declaredType(column); }
    QVariant value(int column) const override { return statement_.value(column); }

private:
    QString file_;
    SqliteStatement statement_;
};

class SqliteConnectionBackend final : public ConnectionBackend {
public:
    SqliteConnectionBackend(const QString& path, EngineConnection::Mode mode)
        : file_(mode == EngineConnection::Mode::Memory ? QString() : path),
          connection_(asEngine(file_, [&] { return SqliteConnection(path, mode, kBusyWait); })) {
        // A post is committed and visible to other programs at once; the save-changes call is
        // what forces it to disk.
        execute(QStringLiteral("PRAGMA synchronous = OFF"), {});
    }

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    void execute(const QString& sql, const QVariantList& values) override {
        asEngine(file_, [&] { connection_.execute(sql, values); });
    }
    std::unique_ptr<StatementBackend> prepare(const QString& sql) override {
        return std::make_unique<SqliteStatementBackend>(connection_, file_, sql);
    }
    void beginWrite() override { execute(QStringLiteral("BEGIN IMMEDIATE"), {}); }
    void commit() override { execute(QStringLiteral("COMMIT"), {}); }
    void rollback() noexcept override { connection_.rollback(); }
    qint64 lastInsertRowid() const override { return connection_.lastInsertRowid(); }
    qint64 changes() const override { return connection_.changes(); }

private:
    QString file_;  // empty for a connection in memory
    SqliteConnection connection_;
};

}  // namespace

std::unique_ptr<ConnectionBackend> sqliteBackend(const QString& path, EngineConnection::Mode mode) {
    return std::make_unique<SqliteConnectionBackend>(path, mode);
}

}  // namespace quelm::db
