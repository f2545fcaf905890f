/*
 * Wraps the SQLite C API in two owning classes. SqliteConnection opens one file, or a memory
 * database, with a busy wait and synchronous writes off. SqliteStatement prepares, binds, steps
 * and reads one statement on that connection's raw handle. Every failed call becomes an
 * EngineError: its code comes from SQLite's primary result code and its text is SQLite's own
 * message after a short context. A statement holds only the handle, and sqlite3_close leaves a
 * connection open while any of its statements is unfinalized, so statements must be destroyed
 * before their connection.
 */
#include "platform/db/sqlite_connection.h"

#include "platform/db/engine_error.h"

#include <QFile>

#include <sqlite3.h>

namespace quelm::db {

namespace {

// Other programs write the same files; a writer in the middle of its commit is waited for.
constexpr int kBusyTimeoutMilliseconds = 10000;

// Extended result codes are switched on for every connection, so the low byte is masked off to get
// the primary code: SQLITE_BUSY_SNAPSHOT (517) & 0xff is 5, SQLITE_BUSY, and so it maps to
// TableBusy.
EngineErrorCode codeOf(int result) {
    switch (result & 0xff) {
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

}  // namespace

// Doubles each embedded quote and wraps the whole name in double quotes: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void throwSqliteError(sqlite3* connection, int result, const QString& context) {
    // A connection holds the message of its latest failure; without a connection, only the generic
    // text for the code is available.
    const QString reason = connection != nullptr ? QString::fromUtf8(sqlite3_errmsg(connection))
                                                 : QString::fromUtf8(sqlite3_errstr(result));
    throw EngineError(codeOf(result), context + QStringLiteral(": ") + reason);
}

SqliteConnection::SqliteConnection(const QString& path, Mode mode) {
    // SQLITE_OPEN_URI lets a path written as a "file:" URI carry SQLite URI parameters.
    int flags = SQLITE_OPEN_URI;
    switch (mode) {
        case Mode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::Create:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case Mode::Memory:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY;
            break;
    }
    // Memory mode ignores the path and opens a private in-memory database; file names go through
    // the file system's local encoding.
    const QByteArray name = mode == Mode::Memory ? QByteArray(":memory:") : QFile::encodeName(path);
    const int result = sqlite3_open_v2(name.constData(), &handle_, flags, nullptr);
    if (result != SQLITE_OK) {
        // sqlite3_open_v2 usually hands back a handle even when it fails, and that handle carries
        // the specific message; it is closed before throwing, and closing a null handle does
        // nothing.
        const QString reason = handle_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle_))
                                                  : QString::fromUtf8(sqlite3_errstr(result));
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw EngineError(codeOf(result),
                          QStringLiteral("Cannot open \"%1\": %2").arg(path, reason));
    }
    sqlite3_extended_result_codes(handle_, 1);
    // A locked file is retried for up to ten seconds before a call fails with SQLITE_BUSY, which
    // becomes TableBusy.
    sqlite3_busy_timeout(handle_, kBusyTimeoutMilliseconds);
    try {
        // A post is committed and visible to other programs at once; the save-changes call is
        // what forces it to disk.
        execute(QStringLiteral("PRAGMA synchronous = OFF"));
    } catch (...) {
        sqlite3_close(handle_);  // no destructor runs for a constructor that throws
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close(handle_);
}

// Steps to the end and discards any rows. The statement is finalized when it leaves scope, so no
// read transaction stays open after the call.
void SqliteConnection::execute(const QString& sql, const QVariantList& values) {
    SqliteStatement statement(*this, sql);
    statement.bind(values);
    while (statement.step()) {
    }
}

qint64 SqliteConnection::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(handle_);
}

qint64 SqliteConnection::changes() const {
    // Counts rows of the most recent INSERT, UPDATE or DELETE completed on this connection; other
    // statements leave it unchanged.
    return sqlite3_changes64(handle_);
}

SqliteStatement::SqliteStatement(const SqliteConnection& connection, const QString& sql)
    : connection_(connection.handle()) {
    const QByteArray text = sql.toUtf8();
    // Only the first statement in the text is compiled, and any text after it is ignored.
    const int result = sqlite3_prepare_v2(connection_, text.constData(),
                                          static_cast<int>(text.size()), &statement_, nullptr);
    if (result != SQLITE_OK) {
        throwSqliteError(connection_, result, QStringLiteral("Cannot prepare SQL"));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::bind(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        // SQLite numbers parameters from 1, so values[0] fills the first "?".
        const int position = i + 1;
        int result = SQLITE_OK;
        // A null QVariant of any type binds SQL NULL before its type is looked at.
        if (value.isNull()) {
            result = sqlite3_bind_null(statement_, position);
        } else {
            switch (value.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    result = sqlite3_bind_int64(statement_, position, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    result = sqlite3_bind_double(statement_, position, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    result = sqlite3_bind_blob64(statement_, position, bytes.constData(),
                                                 static_cast<sqlite3_uint64>(bytes.size()),
                                                 SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    // Every other type is bound as its QVariant text form.
                    const QByteArray text = value.toString().toUtf8();
                    result = sqlite3_bind_text64(statement_, position, text.constData(),
                                                 static_cast<sqlite3_uint64>(text.size()),
                                                 SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
            }
        }
        if (result != SQLITE_OK) {
            throwSqliteError(connection_, result, QStringLiteral("Cannot bind a value"));
        }
    }
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    // After a row, the caller reads columns and calls step again; SQLITE_DONE ends the run. Any
    // other result, such as SQLITE_BUSY once the wait runs out, throws.
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    throwSqliteError(connection_, result, QStringLiteral("SQL failed"));
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(statement_);
}

QString SqliteStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

QString SqliteStatement::declaredType(int column) const {
    return QString::fromUtf8(sqlite3_column_decltype(statement_, column));
}

QVariant SqliteStatement::value(int column) const {
    // Decides by the storage class of this value, not by the column's declared type, so one column
    // can yield numbers and text on different rows.
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_column_int64(statement_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement_, column));
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
            // The explicit byte count keeps embedded NUL characters in the text.
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement_, column)));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
            return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement_, column)));
        }
        default:
            return QVariant();
    }
}

}  // namespace quelm::db
