#pragma once

#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace quelm::payroll {

// One prepared statement, kept for reuse: bind, step through the rows, reset. Failures throw
// StoreFailure.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1; a null optional binds NULL.
    SqliteStatement& bind(int parameter, std::int64_t value);
    SqliteStatement& bind(int parameter, double value);
    SqliteStatement& bind(int parameter, const QString& value);
    SqliteStatement& bindNull(int parameter);

    // True while a row is there to read.
    bool step();
    // Runs a statement that returns no rows, then resets it.
    void run();
    // Ready for the next bind and step; bindings are cleared.
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    QString text(int column) const;

private:
    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs SQL text without results (schema, pragmas, transaction control).
void executeSql(sqlite3* database, const char* sql);

}  // namespace quelm::payroll
