/*
 * Implements the connection objects the factories hand out. Every public operation runs through
 * ConnectionCore::run under its "<interface>.<operation>" name, the same name the test hook's
 * faults are keyed by. A StoreFailure thrown inside becomes that call's status. A connection holds
 * at most one StoreSession at a time and shares it with the company and employee objects it gives
 * out; closing it leaves those objects holding a closed session. StoreComponent makes every
 * connection and LastError object it creates share one hook and one FailureRecord.
 */
#include "platform/payroll_store/store_connection.h"

#include "platform/payroll_objects/run_scope.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/connection_core.h"
#include "platform/payroll_store/employee_cursor.h"
#include "platform/payroll_store/store_faults.h"
#include "platform/payroll_store/store_session.h"

namespace quelm::payroll {

namespace {

// Holds the company open for whoever keeps it; nothing is read from it.
class StoreCompany final : public ICompany {
public:
    explicit StoreCompany(std::shared_ptr<StoreSession> session) : session_(std::move(session)) {}

private:
    std::shared_ptr<StoreSession> session_;
};

// A failure as it stood when it was asked for.
class StoreLastError final : public ILastError {
public:
    // Code and text are copied when the object is made, so later failures do not change what it
    // reports. The core is kept so its getters run, and can be failed, like any other operation.
    StoreLastError(std::shared_ptr<ConnectionCore> core, const FailureRecord& failure)
        : core_(std::move(core)), code_(failure.code), text_(failure.text) {}

    Status get_Code(std::int32_t* code) override {
        return core_->run("ILastError.get_Code", [&] { outValue(code) = code_; });
    }
    Status get_Text(QString* text) override {
        return core_->run("ILastError.get_Text", [&] { outValue(text) = text_; });
    }

private:
    std::shared_ptr<ConnectionCore> core_;
    std::int32_t code_;
    QString text_;
};

class StoreConnection final : public IConnection, public IRunScope {
public:
    StoreConnection(std::shared_ptr<StoreFaults> faults,
                    std::shared_ptr<FailureRecord> componentFailure)
        : core_(std::make_shared<ConnectionCore>(std::move(faults), std::move(componentFailure))) {}

    Status ConnectToDatabase(const QString& databasePath, const QString& userName,
                             const QString& password) override {
        return core_->run("IConnection.ConnectToDatabase", [&] {
            // Any earlier session goes first, so a failed reconnect leaves the connection with
            // none. The refusal flag is cleared so that only this attempt's outcome counts.
            closeSession();
            loginRefused_ = false;
            // Opening the file and its checks can throw before the login is tried; session_ then
            // stays empty and loginRefused_ stays false.
            auto session = std::make_shared<StoreSession>(databasePath);
            if (!session->acceptsLogin(userName, password)) {
                loginRefused_ = true;
                throw wrongLogin();
            }
            // The session is kept only after the password matched.
            session_ = std::move(session);
        });
    }

    Status Disconnect() override {
        // Unlike closeSession alone, this commits a run in progress first. If that commit throws,
        // the lambda stops before closeSession and the session stays open.
        return core_->run("IConnection.Disconnect", [&] {
            if (session_) {
                session_->endRun();
            }
            closeSession();
        });
    }

    Status BeginRun(const std::function<void()>& waiting) override {
        // Without a session this fails with kCatastrophicFailure, whereas ending or aborting
        // without one does nothing.
        return core_->run("IRunScope.BeginRun", [&] { openSession()->beginRun(waiting); });
    }

    Status EndRun() override {
        return core_->run("IRunScope.EndRun", [&] {
            if (session_) {
                session_->endRun();
            }
        });
    }

    Status AbortRun() override {
        return core_->run("IRunScope.AbortRun", [&] {
            if (session_) {
                session_->abortRun();
            }
        });
    }

    Status GetCompany(std::shared_ptr<ICompany>* company) override {
        return core_->run("IConnection.GetCompany", [&] {
            outValue(company) = std::make_shared<StoreCompany>(openSession());
        });
    }

    Status GetEmployee(std::shared_ptr<IEmployee>* employee) override {
        return core_->run("IConnection.GetEmployee", [&] {
            std::shared_ptr<IEmployee>& out = outValue(employee);
            const std::shared_ptr<StoreSession>& session = openSession();
            // The employee list is read once, now, and handed to the cursor together with the core
            // and the session.
            out = std::make_shared<EmployeeCursor>(core_, session, session->employees());
        });
    }

    Status GetLastError(std::shared_ptr<ILastError>* lastError) override {
        return core_->run("IConnection.GetLastError", [&] {
            if (loginRefused_) {
                // Nobody is logged in to ask for a last error.
                throw wrongLogin();
            }
            // A snapshot of the core's latest code and text as of this call.
            outValue(lastError) = std::make_shared<StoreLastError>(
                core_, FailureRecord{core_->lastCode(), core_->lastText()});
        });
    }

private:
    static StoreFailure wrongLogin() {
        return StoreFailure(kInvalidClipboardFormat, systemText(kInvalidClipboardFormat));
    }

    const std::shared_ptr<StoreSession>& openSession() const {
        if (!session_) {
            throw StoreFailure(kCatastrophicFailure,
                               QStringLiteral("Not connected to a payroll company"));
        }
        return session_;
    }

    // Objects obtained earlier keep the session but fail from now on.
    void closeSession() {
        if (session_) {
            session_->close();
            session_.reset();
        }
    }

    std::shared_ptr<ConnectionCore> core_;
    std::shared_ptr<StoreSession> session_;
    bool loginRefused_ = false;
};

}  // namespace

// Plain connections: no test hook and no shared component failure record.
ConnectionFactory storeConnectionFactory() {
    return storeConnectionFactory(nullptr);
}

ConnectionFactory storeConnectionFactory(std::shared_ptr<StoreFaults> faults) {
    return [faults = std::move(faults)]() -> std::shared_ptr<IConnection> {
        return std::make_shared<StoreConnection>(faults, nullptr);
    };
}

StoreComponent::StoreComponent(std::shared_ptr<StoreFaults> faults)
    : faults_(std::move(faults)), latestFailure_(std::make_shared<FailureRecord>()) {}

ConnectionFactory StoreComponent::connectionFactory() const {
    // Each connection made here shares the component's hook and its failure record.
    return [faults = faults_, latest = latestFailure_]() -> std::shared_ptr<IConnection> {
        return std::make_shared<StoreConnection>(faults, latest);
    };
}

LastErrorFactory StoreComponent::lastErrorFactory() const {
    return [faults = faults_, latest = latestFailure_]() -> std::shared_ptr<ILastError> {
        // The record is copied when the LastError object is made, so it reports the latest failure
        // as of that moment. Its fresh core still shares the hook and the record.
        return std::make_shared<StoreLastError>(std::make_shared<ConnectionCore>(faults, latest),
                                                *latest);
    };
}

QString StoreComponent::latestFailureText() const {
    return latestFailure_->text;
}

}  // namespace quelm::payroll
