#pragma once

// The payroll data objects as the link and the legacy class call them. Every operation returns a
// status; a failed status (high bit set) leaves the out values untouched, and the connection's
// GetLastError describes it. References are shared: an object stays valid while anyone holds it.

#include <QString>

#include <cstdint>
#include <memory>

namespace quelm::payroll {

using Status = std::uint32_t;

inline constexpr Status kOk = 0;
// The bit that every failed status has set.
inline constexpr Status kFailureBit = 0x80000000u;
inline bool failed(Status status) {
    return (status & kFailureBit) != 0;
}

class ILastError {
public:
    virtual ~ILastError() = default;
    virtual Status get_Code(std::int32_t* code) = 0;
    virtual Status get_Text(QString* text) = 0;
};

class ICompany {
public:
    virtual ~ICompany() = default;
};

// The current employee's payment lines, positioned on one line at a time.
class IEmployeePayment {
public:
    virtual ~IEmployeePayment() = default;
    virtual Status MoveFirst() = 0;
    virtual Status MoveNext() = 0;
    // Zero-based position; fails when the employee has no line there.
    virtual Status MoveTo(std::int32_t position) = 0;
    virtual Status get_Count(std::int32_t* count) = 0;
    virtual Status get_Reference(std::int32_t* reference) = 0;
    // Writes replace the current line's value for the pay period; they stay pending until the
    // employee's Update.
    virtual Status put_Hours(std::int32_t payPeriod, double hours) = 0;
    virtual Status put_Rate(std::int32_t payPeriod, double rate) = 0;
    virtual Status get_DefaultRate(std::int32_t payPeriod, double* rate) = 0;
    // What the current line holds for the pay period, pending writes included: no hours at the
    // default rate for a period never written.
    virtual Status get_Hours(std::int32_t payPeriod, double* hours) = 0;
    virtual Status get_Rate(std::int32_t payPeriod, double* rate) = 0;
};

// One cursor over all employees of the company, in the company's order.
class IEmployee {
public:
    virtual ~IEmployee() = default;
    virtual Status MoveFirst() = 0;
    virtual Status MoveNext() = 0;
    virtual Status MoveTo(std::int32_t index) = 0;
    virtual Status get_Index(std::int32_t* index) = 0;
    virtual Status get_Count(std::int32_t* count) = 0;
    virtual Status get_Reference(std::int32_t* reference) = 0;
    virtual Status get_Forename(QString* forename) = 0;
    virtual Status get_Surname(QString* surname) = 0;
    virtual Status get_Initials(QString* initials) = 0;
    virtual Status get_WorksNumber(QString* worksNumber) = 0;
    virtual Status GetPayment(std::shared_ptr<IEmployeePayment>* payment) = 0;
    // Stores, in one durable step, what was written through the current employee's payment lines.
    virtual Status Update() = 0;
};

class IConnection {
public:
    virtual ~IConnection() = default;
    virtual Status ConnectToDatabase(const QString& databasePath, const QString& userName,
                                     const QString& password) = 0;
    virtual Status Disconnect() = 0;
    virtual Status GetCompany(std::shared_ptr<ICompany>* company) = 0;
    virtual Status GetEmployee(std::shared_ptr<IEmployee>* employee) = 0;
    virtual Status GetLastError(std::shared_ptr<ILastError>* lastError) = 0;
};

}  // namespace quelm::payroll
