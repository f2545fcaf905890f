/*
 * Wraps the payroll component's Connection object so that each failed status becomes a
 * quelm::Error whose text comes from failureText. That text is the connection's last-error text
 * first, then the system text of the status, then the code in hex. Run scopes are optional:
 * BeginRun, EndRun and AbortRun ask the connection for IRunScope by dynamic_cast and do nothing
 * when it offers none.
 */
#include "link/payroll_objects/t_connection.h"

#include "common/error.h"
#include "platform/payroll_objects/run_scope.h"
#include "platform/payroll_objects/status_codes.h"

namespace quelm::payroll {

// Each step falls through on its own failure or on empty text, so a GetLastError that itself fails
// never hides the original status. For example, status 0x1f2 with no last-error text and no system
// text gives "Unknown error 000001F2", upper case and padded to eight digits.
QString failureText(IConnection& connection, Status status) {
    std::shared_ptr<ILastError> lastError;
    QString text;
    if (!failed(connection.GetLastError(&lastError)) && lastError &&
        !failed(lastError->get_Text(&text)) && !text.isEmpty()) {
        return text;
    }
    text = systemText(status);
    if (!text.isEmpty()) {
        return text;
    }
    return QStringLiteral("Unknown error 0x%1")
        .arg(QString::number(status, 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

// A null connection means the factory made nothing, so the error is raised here and no later call
// dereferences it.
TConnection::TConnection(std::shared_ptr<IConnection> connection)
    : connection_(std::move(connection)) {
    if (!connection_) {
        throw Error(systemText(kClassNotRegistered));
    }
}

void TConnection::check(Status status) const {
    if (failed(status)) {
        throw Error(failureText(*connection_, status));
    }
}

void TConnection::ConnectToDatabase(const QString& databasePath, const QString& userName,
                                    const QString& password) {
    check(connection_->ConnectToDatabase(databasePath, userName, password));
}

std::shared_ptr<ICompany> TConnection::GetCompany() {
    std::shared_ptr<ICompany> company;
    check(connection_->GetCompany(&company));
    return company;
}

std::shared_ptr<IEmployee> TConnection::GetEmployee() {
    std::shared_ptr<IEmployee> employee;
    check(connection_->GetEmployee(&employee));
    return employee;
}

std::shared_ptr<ILastError> TConnection::GetLastError() {
    std::shared_ptr<ILastError> lastError;
    check(connection_->GetLastError(&lastError));
    return lastError;
}

void TConnection::Disconnect() {
    check(connection_->Disconnect());
}

// The dynamic_cast finds out whether this backend offers run scopes. When it does not, nothing is
// opened and the caller learns this from false.
bool TConnection::BeginRun(const std::function<void()>& waiting) {
    auto* scope = dynamic_cast<IRunScope*>(connection_.get());
    if (!scope) {
        return false;
    }
    check(scope->BeginRun(waiting));
    return true;
}

void TConnection::EndRun() {
    if (auto* scope = dynamic_cast<IRunScope*>(connection_.get())) {
        check(scope->EndRun());
    }
}

void TConnection::AbortRun() {
    if (auto* scope = dynamic_cast<IRunScope*>(connection_.get())) {
        check(scope->AbortRun());
    }
}

// Both reads go through check, so a last error whose Code or Text cannot be read throws rather
// than returning half-filled details.
LastErrorDetails TConnection::readLastError() {
    const std::shared_ptr<ILastError> lastError = GetLastError();
    LastErrorDetails details;
    check(lastError->get_Code(&details.code));
    check(lastError->get_Text(&details.text));
    return details;
}

}  // namespace quelm::payroll
