#include "platform/db/engine_connection.h"

#include "platform/db/engine_error.h"
#include "platform/sqlite/sqlite_error.h"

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

// Runs `call`; a failure of SQLite leaves it as an engine error carrying SQLite's own text.
template <typename Call>
decltype(auto) asEngine(Call&& call) {
    try {
        return std::forward<Call>(call)();
    } catch (const SqliteError& error) {
        throw EngineError(codeOf(error), error.text());
    }
}

}  // namespace

EngineConnection::EngineConnection(const QString& path, Mode mode)
    : connection_(asEngine([&] { return SqliteConnection(path, mode, kBusyWait); })) {
    // A post is committed and visible to other programs at once; the save-changes call is what
    // forces it to disk.
    execute(QStringLiteral("PRAGMA synchronous = OFF"));
}

void EngineConnection::execute(const QString& sql, const QVariantList& values) {
    asEngine([&] { connection_.execute(sql, values); });
}

EngineStatement::EngineStatement(const EngineConnection& connection, const QString& sql)
    : statement_(asEngine([&] { return SqliteStatement(connection.connection_, sql); })) {}

void EngineStatement::bind(const QVariantList& values) {
    asEngine([&] { statement_.bind(values); });
}

bool EngineStatement::step() {
    return asEngine([&] { return statement_.step(); });
}

void EngineStatement::reset() {
    asEngine([&] { statement_.reset(); });
}

}  // namespace quelm::db
