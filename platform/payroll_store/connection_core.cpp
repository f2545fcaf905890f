/*
 * Keeps a connection's last failure and raises the faults that StoreFaults schedules. The header's
 * run calls raiseInjectedFault before an operation's body. It turns whatever the body throws into
 * a status through record or recordUnexpected. Those store the code and text, and copy them into
 * the shared component record when one was given.
 */
#include "platform/payroll_store/connection_core.h"

#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/store_faults.h"

namespace quelm::payroll {

ConnectionCore::ConnectionCore(std::shared_ptr<StoreFaults> faults,
                               std::shared_ptr<FailureRecord> componentFailure)
    : faults_(std::move(faults)), componentFailure_(std::move(componentFailure)) {}

void ConnectionCore::raiseInjectedFault(const char* operation) {
    // With no faults object nothing is ever raised, so run costs only this check.
    if (!faults_) {
        return;
    }
    if (const std::optional<StoreFault> fault = faults_->due(QLatin1String(operation))) {
        throw InjectedFault(fault->status, fault->text);
    }
}

Status ConnectionCore::record(Status status, const QString& text) {
    // The code is the status itself, read as the signed 32-bit number it is.
    lastCode_ = static_cast<std::int32_t>(status);
    lastText_ = text;
    // Connections that share one FailureRecord overwrite it, so it holds only the most recent
    // failure among them.
    if (componentFailure_) {
        *componentFailure_ = {lastCode_, text};
    }
    return status;
}

Status ConnectionCore::recordUnexpected(const std::exception& failure) {
    return record(kUnspecifiedError, QString::fromLocal8Bit(failure.what()));
}

}  // namespace quelm::payroll
