#pragma once

#include <QString>

#include <exception>
#include <string>

namespace quelm {

// A failed SQLite call. Each layer that uses SQLite turns it into its own error at its boundary,
// from what was being done, SQLite's result code and SQLite's own words.
class SqliteError : public std::exception {
public:
    enum class Operation { Open, Prepare, Bind, Run };

    SqliteError(Operation operation, int resultCode, QString message, QString text);

    Operation operation() const noexcept { return operation_; }
    // SQLite's extended result code; primaryCode() is its primary one (SQLITE_BUSY, ...).
    int resultCode() const noexcept { return resultCode_; }
    int primaryCode() const noexcept { return resultCode_ & 0xff; }
    // Another connection holds the database or a table of it.
    bool isBusy() const noexcept;
    // SQLite's own words.
    const QString& message() const noexcept { return message_; }
    // What failed, followed by SQLite's words.
    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    Operation operation_;
    int resultCode_;
    QString message_;
    QString text_;
    std::string utf8_;
};

}  // namespace quelm
