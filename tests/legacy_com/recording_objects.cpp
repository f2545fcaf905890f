/*
 * Wraps the connection and last-error objects of a payroll data-object component so that each call
 * is appended to a shared list and then forwarded unchanged to the wrapped object.
 * CallLog::classes copies the inner factories and replaces only the connection and lastError
 * factories with lambdas that log the creation and wrap the result. RecordingConnection wraps the
 * employees it hands out, and RecordingEmployee wraps the payments it hands out, so the log
 * follows that chain of objects. Companies, and last errors fetched through a connection, are
 * passed through unwrapped. Every wrapper and factory copy holds the same shared QStringList, so
 * the log outlives the CallLog for as long as any of them lives.
 */
#include "tests/legacy_com/recording_objects.h"

namespace quelm::legacy::testing {

namespace {

using namespace payroll;
using Log = std::shared_ptr<QStringList>;

// Appends the call name as Latin-1 text, and the log pointer must not be null.
void note(const Log& log, const char* call) {
    log->append(QLatin1String(call));
}

// The labels do not always follow the method names; get_Code is logged as "ILastError.Value".
class RecordingLastError final : public ILastError {
public:
    RecordingLastError(std::shared_ptr<ILastError> inner, Log log)
        : inner_(std::move(inner)), log_(std::move(log)) {}
    Status get_Code(std::int32_t* code) override {
        note(log_, "ILastError.Value");
        return inner_->get_Code(code);
    }
    Status get_Text(QString* text) override {
        note(log_, "ILastError.Text");
        return inner_->get_Text(text);
    }

private:
    std::shared_ptr<ILastError> inner_;
    Log log_;
};

class RecordingPayment final : public IEmployeePayment {
public:
    RecordingPayment(std::shared_ptr<IEmployeePayment> inner, Log log)
        : inner_(std::move(inner)), log_(std::move(log)) {}
    // Logged from the destructor, so the entry shows when the last shared pointer to the wrapper
    // goes away.
    ~RecordingPayment() override { note(log_, "IEmployeePayment released"); }
    Status MoveFirst() override {
        note(log_, "IEmployeePayment.MoveFirst");
        return inner_->MoveFirst();
    }
    Status MoveNext() override {
        note(log_, "IEmployeePayment.MoveNext");
        return inner_->MoveNext();
    }
    Status MoveTo(std::int32_t position) override {
        note(log_, "IEmployeePayment.MoveTo");
        return inner_->MoveTo(position);
    }
    Status get_Count(std::int32_t* count) override {
        note(log_, "IEmployeePayment.Count");
        return inner_->get_Count(count);
    }
    Status get_Reference(std::int32_t* reference) override {
        note(log_, "IEmployeePayment.Reference");
        return inner_->get_Reference(reference);
    }
    // A trailing "=" marks setters in the log, which keeps put_Hours apart from get_Hours.
    Status put_Hours(std::int32_t payPeriod, double hours) override {
        note(log_, "IEmployeePayment.Hours=");
        return inner_->put_Hours(payPeriod, hours);
    }
    Status put_Rate(std::int32_t payPeriod, double rate) override {
        note(log_, "IEmployeePayment.Rate=");
        return inner_->put_Rate(payPeriod, rate);
    }
    Status get_DefaultRate(std::int32_t payPeriod, double* rate) override {
        note(log_, "IEmployeePayment.DefaultRate");
        return inner_->get_DefaultRate(payPeriod, rate);
    }
    Status get_Hours(std::int32_t payPeriod, double* hours) override {
        note(log_, "IEmployeePayment.Hours");
        return inner_->get_Hours(payPeriod, hours);
    }
    Status get_Rate(std::int32_t payPeriod, double* rate) override {
        note(log_, "IEmployeePayment.Rate");
        return inner_->get_Rate(payPeriod, rate);
    }

private:
    std::shared_ptr<IEmployeePayment> inner_;
    Log log_;
};

class RecordingEmployee final : public IEmployee {
public:
    RecordingEmployee(std::shared_ptr<IEmployee> inner, Log log)
        : inner_(std::move(inner)), log_(std::move(log)) {}
    Status MoveFirst() override {
        note(log_, "IEmployee.MoveFirst");
        return inner_->MoveFirst();
    }
    Status MoveNext() override {
        note(log_, "IEmployee.MoveNext");
        return inner_->MoveNext();
    }
    Status MoveTo(std::int32_t index) override {
        note(log_, "IEmployee.MoveTo");
        return inner_->MoveTo(index);
    }
    Status get_Index(std::int32_t* index) override {
        note(log_, "IEmployee.Index");
        return inner_->get_Index(index);
    }
    Status get_Count(std::int32_t* count) override {
        note(log_, "IEmployee.Count");
        return inner_->get_Count(count);
    }
    Status get_Reference(std::int32_t* reference) override {
        note(log_, "IEmployee.Reference");
        return inner_->get_Reference(reference);
    }
    Status get_Forename(QString* forename) override {
        note(log_, "IEmployee.Forename");
        return inner_->get_Forename(forename);
    }
    Status get_Surname(QString* surname) override {
        note(log_, "IEmployee.Surname");
        return inner_->get_Surname(surname);
    }
    Status get_Initials(QString* initials) override {
        note(log_, "IEmployee.Initials");
        return inner_->get_Initials(initials);
    }
    Status get_WorksNumber(QString* worksNumber) override {
        note(log_, "IEmployee.WorksNumber");
        return inner_->get_WorksNumber(worksNumber);
    }
    Status GetPayment(std::shared_ptr<IEmployeePayment>* payment) override {
        note(log_, "IEmployee.GetPayment");
        // Only a successful payment is wrapped; on failure the out-parameter is left exactly as
        // the inner object set it. The make_shared call copies the inner pointer before *payment
        // is replaced, so the wrapper owns the real payment.
        const Status status = inner_->GetPayment(payment);
        if (!failed(status)) {
            *payment = std::make_shared<RecordingPayment>(*payment, log_);
        }
        return status;
    }
    Status Update() override {
        note(log_, "IEmployee.Update");
        return inner_->Update();
    }

private:
    std::shared_ptr<IEmployee> inner_;
    Log log_;
};

class RecordingConnection final : public IConnection {
public:
    RecordingConnection(std::shared_ptr<IConnection> inner, Log log)
        : inner_(std::move(inner)), log_(std::move(log)) {}
    // Logged without an interface prefix, matching "new Connection" on creation.
    ~RecordingConnection() override { note(log_, "Connection released"); }
    Status ConnectToDatabase(const QString& databasePath, const QString& userName,
                             const QString& password) override {
        note(log_, "IConnection.ConnectToDatabase");
        return inner_->ConnectToDatabase(databasePath, userName, password);
    }
    Status Disconnect() override {
        note(log_, "IConnection.Disconnect");
        return inner_->Disconnect();
    }
    Status GetCompany(std::shared_ptr<ICompany>* company) override {
        note(log_, "IConnection.GetCompany");
        return inner_->GetCompany(company);
    }
    Status GetEmployee(std::shared_ptr<IEmployee>* employee) override {
        note(log_, "IConnection.GetEmployee");
        // The employee is wrapped only when the status is not a failure, so its later calls and
        // payments are logged too.
        const Status status = inner_->GetEmployee(employee);
        if (!failed(status)) {
            *employee = std::make_shared<RecordingEmployee>(*employee, log_);
        }
        return status;
    }
    Status GetLastError(std::shared_ptr<ILastError>* lastError) override {
        note(log_, "IConnection.GetLastError");
        return inner_->GetLastError(lastError);
    }

private:
    std::shared_ptr<IConnection> inner_;
    Log log_;
};

}  // namespace

CallLog::CallLog(DataObjectClasses inner) : inner_(std::move(inner)) {}

// Copying inner_ first lets every factory other than connection and lastError pass through
// unlogged. The lambdas capture the inner factory and the log pointer by value, so the returned
// classes stay usable after the CallLog is gone, and clear() still empties the log they write to.
DataObjectClasses CallLog::classes() {
    DataObjectClasses classes = inner_;
    classes.connection = [inner = inner_.connection,
                          log = calls_]() -> std::shared_ptr<IConnection> {
        // The creation is noted before the inner factory runs, so it is logged even when that
        // factory returns null; a null connection is passed on as null without a wrapper.
        note(log, "new Connection");
        std::shared_ptr<IConnection> connection = inner();
        return connection ? std::make_shared<RecordingConnection>(connection, log) : nullptr;
    };
    classes.lastError = [inner = inner_.lastError, log = calls_]() -> std::shared_ptr<ILastError> {
        // Same pattern for last-error objects: the creation is logged first, and a null result is
        // returned without a wrapper.
        note(log, "new LastError");
        std::shared_ptr<ILastError> lastError = inner();
        return lastError ? std::make_shared<RecordingLastError>(lastError, log) : nullptr;
    };
    return classes;
}

}  // namespace quelm::legacy::testing
