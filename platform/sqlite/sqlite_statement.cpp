/*
 * Wraps one prepared statement on a borrowed connection handle. The constructor prepares it, the
 * bind calls fill its parameters, step() walks the rows, the column readers inspect the current
 * row, and reset() readies it for another run. Every failing call becomes a SqliteError carrying
 * the connection's latest message, read at once before another call can replace it.
 */
#include "platform/sqlite/sqlite_statement.h"

#include "common/utf8_text.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace quelm {

namespace {

// The failure `result` of the connection, described as `what` followed by SQLite's own words.
SqliteError failure(sqlite3* connection, SqliteError::Operation operation, int result,
                    const QString& what) {
    const QString reason = QString::fromUtf8(sqlite3_errmsg(connection));
    return SqliteError(operation, result, reason, what + QStringLiteral(": ") + reason);
}

void checkBind(sqlite3* connection, int result) {
    if (result != SQLITE_OK) {
        throw failure(connection, SqliteError::Operation::Bind, result,
                      QStringLiteral("Cannot bind a value"));
    }
}

}  // namespace

SqliteStatement::SqliteStatement(const SqliteConnection& connection, const QString& sql)
    : connection_(connection.handle_) {
    const QByteArray text = sql.toUtf8();
    // Passing the byte length spares SQLite a scan for a terminator. With a null tail pointer, any
    // text after the first statement is ignored.
    const int result = sqlite3_prepare_v2(connection_, text.constData(),
                                          static_cast<int>(text.size()), &statement_, nullptr);
    if (result != SQLITE_OK) {
        throw failure(connection_, SqliteError::Operation::Prepare, result,
                      QStringLiteral("Cannot prepare SQL"));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::bind(int parameter, std::int64_t value) {
    checkBind(connection_, sqlite3_bind_int64(statement_, parameter, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int parameter, double value) {
    checkBind(connection_, sqlite3_bind_double(statement_, parameter, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int parameter, const QString& value) {
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes; this is needed because the local UTF-8 buffer
    // is destroyed when this call returns.
    checkBind(connection_, sqlite3_bind_text64(statement_, parameter, text.constData(),
                                               static_cast<sqlite3_uint64>(text.size()),
                                               SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int parameter) {
    checkBind(connection_, sqlite3_bind_null(statement_, parameter));
    return *this;
}

SqliteStatement& SqliteStatement::bind(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        const int parameter = i + 1;
        // This is checked before the type switch, so a null variant binds NULL whatever its type.
        if (value.isNull()) {
            bindNull(parameter);
            continue;
        }
        switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                // Booleans bind as 0 or 1, and each listed integer type is bound through
                // toLongLong().
                bind(parameter, static_cast<std::int64_t>(value.toLongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                bind(parameter, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                checkBind(connection_,
                          sqlite3_bind_blob64(statement_, parameter, bytes.constData(),
                                              static_cast<sqlite3_uint64>(bytes.size()),
                                              SQLITE_TRANSIENT));
                break;
            }
            default:
                // Any other type, dates included, binds as the text that QVariant::toString()
                // gives.
                bind(parameter, value.toString());
                break;
        }
    }
    return *this;
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    // The error is built before the reset, because the reset could otherwise replace the
    // connection's message. The reset lets the statement be stepped again.
    const SqliteError error =
        failure(connection_, SqliteError::Operation::Run, result, QStringLiteral("SQL failed"));
    sqlite3_reset(statement_);
    throw error;
}

void SqliteStatement::run() {
    while (step()) {
    }
    // Resetting after the last row releases the statement's read and lets it run again.
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    // Clearing sets every parameter back to NULL, so a later run cannot reuse stale values.
    sqlite3_clear_bindings(statement_);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(statement_);
}

QString SqliteStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

// sqlite3_column_decltype gives NULL for an expression, which reads as an empty string.
QString SqliteStatement::declaredType(int column) const {
    return QString::fromUtf8(sqlite3_column_decltype(statement_, column));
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
    // The text is fetched before its length, since fetching it may convert the value and change
    // the byte count.
    const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return storedUtf8Text(QByteArrayView(characters, sqlite3_column_bytes(statement_, column)));
}

QVariant SqliteStatement::value(int column) const {
    // The storage class of the current row's value decides the QVariant type; the readers are
    // meaningful only after step() returned true.
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(integer(column)));
        case SQLITE_FLOAT:
            return QVariant(real(column));
        case SQLITE_TEXT:
            return QVariant(text(column));
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
            return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement_, column)));
        }
        default:
            // SQLITE_NULL, and anything else, gives an invalid QVariant.
            return QVariant();
    }
}

}  // namespace quelm
