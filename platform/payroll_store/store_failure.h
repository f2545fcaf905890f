#pragma once

#include "platform/payroll_objects/payroll_objects.h"
#include "platform/sqlite/sqlite_error.h"

#include <QString>

#include <stdexcept>
#include <utility>

namespace quelm::payroll {

// A failure inside the store. The data objects' operations turn it into their status and last
// error; the company file functions turn it into a quelm::Error.
class StoreFailure : public std::runtime_error {
public:
    StoreFailure(Status status, QString text);

    // SQLite's failure, described as `context` plus SQLite's own words.
    static StoreFailure fromSqlite(const SqliteError& error, const QString& context);
    // The same, described by what the store was doing.
    static StoreFailure fromSqlite(const SqliteError& error);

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

// Runs `body`, in which SQLite's failures become the store's own.
template <typename Body>
decltype(auto) withStoreFailures(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const SqliteError& error) {
        throw StoreFailure::fromSqlite(error);
    }
}

}  // namespace quelm::payroll
