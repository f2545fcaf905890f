/*
 * Carries an extended result code and SQLite's message; what() returns a UTF-8 copy of text_ that
 * lives as long as the object.
 */
#include "platform/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace quelm {

SqliteError::SqliteError(Operation operation, int resultCode, QString message, QString text)
    : operation_(operation),
      resultCode_(resultCode),
      message_(std::move(message)),
      text_(std::move(text)),
      utf8_(text_.toStdString()) {}

bool SqliteError::isBusy() const noexcept {
    return primaryCode() == SQLITE_BUSY || primaryCode() == SQLITE_LOCKED;
}

}  // namespace quelm
