#pragma once

#include "legacy_com/data_object_classes.h"
#include "legacy_com/sdo_result.h"
#include "platform/payroll_objects/payroll_objects.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quelm {
class MessageSeam;
}

namespace quelm::legacy {

// The legacy payroll class: a small flat interface to one payroll company for callers that cannot
// drive the payroll data objects themselves. It holds references to data objects only, creating
// the connection and the last-error object when an operation first needs them. Two kinds of
// failure end in a message box (a refused login, a payment line that is not there); every other
// failure is the operation's result. Operations are listed in interface order (dispatch_ids.h);
// out parameters are written as their values are read, so a failure leaves the later ones as
// they were.
class PayrollSDO {
public:
    PayrollSDO(DataObjectClasses classes, MessageSeam& messages);

    SdoResult ConnectToDB(const QString& path, const QString& username, const QString& password);
    SdoResult DisconnectDB();
    // Empty until ConnectToDB has filled it.
    SdoResult Company(std::shared_ptr<payroll::ICompany>& company) const;
    SdoResult Employee(std::shared_ptr<payroll::IEmployee>& employee) const;
    // Creates the connection when there is none yet.
    SdoResult Connection(std::shared_ptr<payroll::IConnection>& connection);
    SdoResult GetCurrentEmployee(std::int16_t& ref, QString& surname, QString& forname,
                                 QString& employeeNo, std::int16_t& employeeIndex);
    // Leaves the cursor on that employee.
    SdoResult GetEmployee(std::int16_t& ref, QString& surname, QString& forname,
                          QString& employeeNo, std::int16_t employeeIndex);
    SdoResult FirstEmployee();
    // Moves on and gives true while there is a next employee; false on the last one and on any
    // failure.
    SdoResult NextEmployee(bool& moved);
    // Writes the hours into the employee's line at zero-based `payIndex`.
    SdoResult AddEmployeePayment(std::int16_t employeeIndex, double payHours, std::int16_t payIndex,
                                 bool defaultRate);
    // Writes the hours into the employee's first line carrying `payReference`.
    SdoResult AddEmployeePaymentCompany(std::int16_t employeeIndex, double payHours,
                                        std::int32_t payReference, bool defaultRate);

private:
    class Failure;
    template <typename Body>
    SdoResult guarded(Body&& body);
    template <typename Select>
    SdoResult addPayment(std::int16_t employeeIndex, double payHours, bool defaultRate,
                         Select&& selectLine, const std::function<QString()>& rateNumber);

    void readEmployee(std::int16_t& ref, QString& surname, QString& forname, QString& employeeNo);
    void check(Status status) const;
    payroll::IConnection& connection();
    payroll::ILastError& lastError();
    payroll::IEmployee& cursor() const;
    static std::int16_t narrowed(std::int32_t value);
    QString rateMissingText(const QString& rateNumber) const;

    DataObjectClasses classes_;
    MessageSeam& messages_;
    std::shared_ptr<payroll::IConnection> connection_;
    std::shared_ptr<payroll::ILastError> lastError_;
    std::shared_ptr<payroll::ICompany> company_;
    std::shared_ptr<payroll::IEmployee> employee_;
};

}  // namespace quelm::legacy
