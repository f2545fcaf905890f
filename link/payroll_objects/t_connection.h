#pragma once

#include "platform/payroll_objects/payroll_objects.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quelm::payroll {

// The text of a failed status of `connection` or of an object obtained from it: the component's
// own description (the Text of its last error), else the system text of the status, else the code
// itself. Use it right after the failure, before the next call records another.
QString failureText(IConnection& connection, Status status);

// What the connection's last error says.
struct LastErrorDetails {
    std::int32_t code = 0;
    QString text;
};

// The wrapper a run keeps around its Connection object. Its operations turn a failed status into
// a quelm::Error carrying failureText(); the raw interface stays reachable through connection()
// for callers that ask the component themselves.
class TConnection {
public:
    // Fails with "Class not registered" when the factory could not make a Connection object.
    explicit TConnection(std::shared_ptr<IConnection> connection);

    IConnection& connection() const { return *connection_; }
    const std::shared_ptr<IConnection>& sharedConnection() const { return connection_; }

    void ConnectToDatabase(const QString& databasePath, const QString& userName,
                           const QString& password);
    std::shared_ptr<ICompany> GetCompany();
    std::shared_ptr<IEmployee> GetEmployee();
    std::shared_ptr<ILastError> GetLastError();
    void Disconnect();

    // Opens the backend's run scope (see run_scope.h), so that the postings until EndRun become
    // durable together; `waiting` is called once if another program's run is waited for. False,
    // doing nothing, when the backend has no run scopes: each Update then stays durable alone.
    bool BeginRun(const std::function<void()>& waiting);
    // Makes the run's postings durable; nothing to do without an open run.
    void EndRun();
    // Drops the run's updates (see run_scope.h); without a run scope every update stays stored.
    void AbortRun();

    // GetLastError, then its Code and Text; each failure throws like check().
    LastErrorDetails readLastError();

    // Throws quelm::Error with failureText() when `status` failed; any status of this connection
    // or of an object obtained from it ("check(employee->MoveTo(index))").
    void check(Status status) const;

private:
    std::shared_ptr<IConnection> connection_;
};

}  // namespace quelm::payroll
