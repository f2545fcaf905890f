/*
 * Wraps one SQLite prepared statement for reuse and turns each failing SQLite call into a
 * StoreFailure. A caller binds parameters, calls step until it returns false, reads the current
 * row's columns between steps, then resets. run does a step and a reset for statements that return
 * no rows. executeSql handles one-off SQL text that is not kept.
 */
#include "platform/payroll_store/sqlite_statement.h"

#include "platform/payroll_store/store_failure.h"

#include <sqlite3.h>

namespace quelm::payroll {

namespace {

// Shared by every bind overload: any non-OK code from SQLite becomes a StoreFailure described as a
// failed read, the same as a failed prepare.
void checkBind(sqlite3* database, int code) {
    if (code != SQLITE_OK) {
        throw StoreFailure::fromSqlite(database, code, QStringLiteral("Cannot read the company"));
    }
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* database, const char* sql) : database_(database) {
    // The persistent flag tells SQLite the statement is kept and reused; a length of -1 reads sql
    // up to its terminating NUL.
    const int code =
        sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK) {
        throw StoreFailure::fromSqlite(database, code, QStringLiteral("Cannot read the company"));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::bind(int parameter, std::int64_t value) {
    checkBind(database_, sqlite3_bind_int64(statement_, parameter, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int parameter, double value) {
    checkBind(database_, sqlite3_bind_double(statement_, parameter, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int parameter, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local utf8 array may go away before the
    // statement runs.
    checkBind(database_, sqlite3_bind_text(statement_, parameter, utf8.constData(),
                                           static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int parameter) {
    checkBind(database_, sqlite3_bind_null(statement_, parameter));
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // The failure is built before the reset, while the connection still reports this step's
    // failure. The reset then readies the statement to run again, with its bindings kept.
    const StoreFailure failure =
        StoreFailure::fromSqlite(database_, code, QStringLiteral("Cannot use the company"));
    sqlite3_reset(statement_);
    throw failure;
}

void SqliteStatement::run() {
    // Any row returned is ignored. A failing step has already reset the statement and throws
    // before the bindings here are cleared.
    step();
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

QString SqliteStatement::text(int column) const {
    // The text is fetched before its byte count, the order SQLite asks for; a NULL column gives an
    // empty string.
    const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(characters, sqlite3_column_bytes(statement_, column));
}

void executeSql(sqlite3* database, const char* sql) {
    const int code = sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        throw StoreFailure::fromSqlite(database, code, QStringLiteral("Cannot use the company"));
    }
}

}  // namespace quelm::payroll
