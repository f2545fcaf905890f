/*
 * Owns one sqlite3 handle, opened in the constructor and closed in the destructor. Single
 * statements run through SqliteStatement, which borrows the handle; scripts and rollback go
 * straight to sqlite3_exec. Opening turns on extended result codes and a busy timeout, so every
 * later failure carries an extended code and waits for locks first.
 */
#include "platform/sqlite/sqlite_connection.h"

#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QFile>

#include <sqlite3.h>

namespace quelm {

namespace {

int openFlags(SqliteConnection::Mode mode) {
    switch (mode) {
        case SqliteConnection::Mode::ReadOnly:
            return SQLITE_OPEN_READONLY;
        case SqliteConnection::Mode::ReadWrite:
            return SQLITE_OPEN_READWRITE;
        case SqliteConnection::Mode::Create:
            return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        case SqliteConnection::Mode::Memory:
            // URI names let ATTACH open a file read-only ("?mode=ro").
            return SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_URI;
    }
    // Reached only for a value outside the enum, which falls back to read-only.
    return SQLITE_OPEN_READONLY;
}

}  // namespace

SqliteConnection::SqliteConnection(const QString& path, Mode mode,
                                   std::chrono::milliseconds busyWait) {
    // A Memory connection ignores path; only the error text below uses it.
    const QByteArray name = mode == Mode::Memory ? QByteArray(":memory:") : QFile::encodeName(path);
    const int result = sqlite3_open_v2(name.constData(), &handle_, openFlags(mode), nullptr);
    if (result != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message and must then be closed;
        // without one, only the result code can be described.
        const QString reason = handle_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle_))
                                                  : QString::fromUtf8(sqlite3_errstr(result));
        sqlite3_close(handle_);
        throw SqliteError(SqliteError::Operation::Open, result, reason,
                          QStringLiteral("Cannot open \"%1\": %2").arg(path, reason));
    }
    // Extended codes let SqliteError tell kinds apart; primaryCode() masks them back down.
    sqlite3_extended_result_codes(handle_, 1);
    sqlite3_busy_timeout(handle_, static_cast<int>(busyWait.count()));
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close(handle_);
}

void SqliteConnection::execute(const QString& sql, const QVariantList& values) {
    SqliteStatement statement(*this, sql);
    statement.bind(values).run();
}

void SqliteConnection::executeScript(const QString& sql) {
    // sqlite3_exec runs each statement in turn and stops at the first failure, whose message is
    // then read from the handle.
    const int result = sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(handle_));
        throw SqliteError(SqliteError::Operation::Run, result, reason,
                          QStringLiteral("SQL failed: ") + reason);
    }
}

void SqliteConnection::rollback() noexcept {
    sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::int64_t SqliteConnection::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(handle_);
}

std::int64_t SqliteConnection::changes() const {
    return sqlite3_changes64(handle_);
}

}  // namespace quelm
