#pragma once

#include <QString>

#include <exception>
#include <string>

namespace quelm::db {

// What went wrong inside the database engine, for callers that react to one kind of failure.
enum class EngineErrorCode {
    General,
    TableNotFound,
    TableBusy,     // an open conflicts with another program's open of the table
    RecordLocked,  // another program holds the record in edit
    RecordDeleted,
    KeyViolation,
    ReadOnly,
    PasswordRequired,
    FieldNotFound,
    InvalidValue,
    InvalidState,
};

// A failure of the database engine. Deliberately not the project's error type: the busy-retry
// scheme retries these and lets every other failure pass.
class EngineError : public std::exception {
public:
    EngineError(EngineErrorCode code, QString text);

    EngineErrorCode code() const noexcept { return code_; }
    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    EngineErrorCode code_;
    QString text_;
    std::string utf8_;
};

}  // namespace quelm::db
