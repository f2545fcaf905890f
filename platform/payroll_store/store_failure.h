#pragma once

#include "link/payroll_objects/payroll_objects.h"

#include <QString>

#include <stdexcept>

struct sqlite3;

namespace quelm::payroll {

// A failure inside the store. The data objects' operations turn it into their status and last
// error; the company file functions turn it into a quelm::Error.
class StoreFailure : public std::runtime_error {
public:
    StoreFailure(Status status, QString text);

    // The SQLite failure `code` of `database`, described as `context` plus SQLite's own words.
    static StoreFailure fromSqlite(sqlite3* database, int code, const QString& context);

    Status status() const { return status_; }
    const QString& text() const { return text_; }

private:
    Status status_;
    QString text_;
};

// A failure that the test hook set off: reported exactly as the test gave it.
class InjectedFault : public StoreFailure {
public:
    using StoreFailure::StoreFailure;
};

}  // namespace quelm::payroll
