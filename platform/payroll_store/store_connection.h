#pragma once

#include "platform/payroll_objects/connection_factory.h"

#include <QString>

#include <memory>

namespace quelm::payroll {

// Connection objects over payroll companies kept in company files (see docs/payroll-company.md).
// ConnectToDatabase opens the file named by its path for a known user; a wrong user name or
// password fails with kInvalidClipboardFormat, a missing file with kFileNotFound, a file that is
// no company with kUnspecifiedError. Every failure is described by GetLastError (Code: the status
// as a signed number; Text: what went wrong), except a refused login: until a login succeeds,
// nobody is logged in to ask, and GetLastError itself fails with kInvalidClipboardFormat.
ConnectionFactory storeConnectionFactory();

class StoreFaults;
struct FailureRecord;

// The store as a component whose classes a program creates for itself, as the legacy class does:
// Connection objects, and LastError objects that report the latest failure of any object of this
// component at the moment they are created. Copies share that failure.
class StoreComponent {
public:
    // `faults`: the test hook (see store_faults.h); none in production.
    explicit StoreComponent(std::shared_ptr<StoreFaults> faults = nullptr);

    ConnectionFactory connectionFactory() const;
    LastErrorFactory lastErrorFactory() const;
    // What the component says of its latest failure; empty before the first.
    QString latestFailureText() const;

private:
    std::shared_ptr<StoreFaults> faults_;
    std::shared_ptr<FailureRecord> latestFailure_;
};

}  // namespace quelm::payroll
