#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace quelm {

class SqliteConnection;

// A prepared statement: bind, step through the rows, reset to run it again. Finalized with the
// object, so that no read transaction outlives its use. Failures throw SqliteError.
class SqliteStatement {
public:
    SqliteStatement(const SqliteConnection& connection, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1.
    SqliteStatement& bind(int parameter, std::int64_t value);
    SqliteStatement& bind(int parameter, double value);
    SqliteStatement& bind(int parameter, const QString& value);
    SqliteStatement& bindNull(int parameter);
    // Binds parameters 1, 2, ... in order: a null QVariant as NULL, whole numbers and booleans as
    // integers, reals as reals, byte arrays as blobs, anything else as its text.
    SqliteStatement& bind(const QVariantList& values);

    // True while a row is there to read; false once the statement is done. A failure resets
    // the statement, so that it can be used again.
    bool step();
    // Steps to the end, dropping any rows, then resets.
    void run();
    // Ready for new bindings and another run.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The declared type of the column the result comes from; empty for an expression.
    QString declaredType(int column) const;
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // NULL is an invalid QVariant; integers come as qint64, reals as double, text as QString,
    // blobs as QByteArray.
    QVariant value(int column) const;

private:
    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace quelm
