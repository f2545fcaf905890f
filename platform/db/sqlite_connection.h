#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace quelm::db {

// Identifiers built into SQL are always quoted, so that no name can change a statement.
QString quoteIdentifier(const QString& name);

// One connection to one SQLite file; closed with the object.
class SqliteConnection {
public:
    enum class Mode { ReadOnly, ReadWrite, Create, Memory };

    SqliteConnection(const QString& path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return handle_; }
    // Runs statements that return no rows.
    void execute(const QString& sql, const QVariantList& values = {});
    qint64 lastInsertRowid() const;
    // Rows changed by the last statement.
    qint64 changes() const;

private:
    sqlite3* handle_ = nullptr;
};

// A prepared statement; finalized with the object, so that no read transaction outlives its use.
class SqliteStatement {
public:
    SqliteStatement(const SqliteConnection& connection, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(const QVariantList& values);
    // True when a row is ready; false when the statement is done.
    bool step();
    int columnCount() const;
    QString columnName(int column) const;
    // The declared type of the column the result comes from; empty for an expression.
    QString declaredType(int column) const;
    // NULL is an invalid QVariant; integers come as qint64, reals as double, text as QString.
    QVariant value(int column) const;

private:
    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
};

// Turns a failed SQLite call into an engine error that carries SQLite's own text.
[[noreturn]] void throwSqliteError(sqlite3* connection, int result, const QString& context);

}  // namespace quelm::db
