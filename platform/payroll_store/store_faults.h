#pragma once

// Test hook of the payroll company store: a StoreFaults object makes chosen operations of store
// connections fail, so that tests reach the failure paths of their callers that have no real
// cause to set off. Only test code creates one and passes it to storeConnectionFactory(faults);
// connections from the plain storeConnectionFactory() have none and never look for one.
//
// Operations are named "<interface>.<operation>" as payroll_objects.h declares them:
// "IConnection.ConnectToDatabase", "IConnection.GetCompany", "IConnection.GetEmployee",
// "IConnection.GetLastError", "IConnection.Disconnect", "IEmployee.MoveFirst", "IEmployee.MoveTo",
// "IEmployee.get_Count", "IEmployee.GetPayment", "IEmployee.Update", "IEmployeePayment.MoveTo",
// "IEmployeePayment.get_Reference", "IEmployeePayment.put_Hours", "ILastError.get_Text", and so on
// for every operation. A due fault fails the call on entry with the fault's status, records it as
// the connection's last error and changes nothing; "IEmployee.Update" instead strikes inside its
// transaction, after the pending writes went in and before the commit, so that the rollback is
// what leaves the company unchanged. Not for use from several threads at once.

#include "platform/payroll_objects/connection_factory.h"
#include "platform/payroll_objects/status_codes.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace quelm::payroll {

struct StoreFault {
    Status status = kUnspecifiedError;
    // What GetLastError's Text says of it; empty: the component gives no description.
    QString text;
    // Calls that still succeed before the first failure.
    int skip = 0;
    // Calls that fail after those; -1: every one.
    int times = -1;
};

class StoreFaults {
public:
    void set(const QString& operation, StoreFault fault);
    void clear(const QString& operation);
    // Asked by the store on each call of `operation`: the fault due for this call, if any.
    std::optional<StoreFault> due(const QString& operation);

private:
    QHash<QString, StoreFault> faults_;
};

// Store connections that consult `faults` (shared by all connections this factory makes).
ConnectionFactory storeConnectionFactory(std::shared_ptr<StoreFaults> faults);

}  // namespace quelm::payroll
