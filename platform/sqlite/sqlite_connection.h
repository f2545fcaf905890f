#pragma once

#include <QString>
#include <QVariantList>

#include <chrono>
#include <cstdint>

struct sqlite3;

namespace quelm {

// One connection to one SQLite file, or to a database in memory; closed with the object.
// Failures throw SqliteError.
class SqliteConnection {
public:
    // Files are opened by their plain path. A Memory database may ATTACH files named as URIs
    // ("file:...?mode=ro").
    enum class Mode { ReadOnly, ReadWrite, Create, Memory };

    // A statement waits up to `busyWait` for another connection's lock before it fails busy.
    SqliteConnection(const QString& path, Mode mode, std::chrono::milliseconds busyWait);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one statement with `values` bound to its parameters in order; rows are dropped.
    void execute(const QString& sql, const QVariantList& values = {});
    // Runs statements separated by ';', with nothing bound (schema, pragmas).
    void executeScript(const QString& sql);
    // Ends the open transaction, if any, dropping its changes. It runs while another failure is
    // on its way out, so a failure of its own (no transaction left to end) is not reported.
    void rollback() noexcept;
    std::int64_t lastInsertRowid() const;
    // Rows changed by the last statement.
    std::int64_t changes() const;

private:
    friend class SqliteStatement;

    sqlite3* handle_ = nullptr;
};

}  // namespace quelm
