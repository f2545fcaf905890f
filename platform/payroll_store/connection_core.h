#pragma once

#include "platform/payroll_objects/payroll_objects.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/store_failure.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <memory>

namespace quelm::payroll {

class StoreFaults;

// A failure as the data objects describe it: the status as a signed number, and the text.
struct FailureRecord {
    std::int32_t code = 0;
    QString text;
};

// What a store connection shares with every object obtained from it: the last failure, which
// GetLastError reports, and the test hook's faults (none in production). Each failure is also
// recorded in `componentFailure` when given: the latest failure of the whole component.
class ConnectionCore {
public:
    explicit ConnectionCore(std::shared_ptr<StoreFaults> faults,
                            std::shared_ptr<FailureRecord> componentFailure = nullptr);

    // Runs one operation of the data objects. A fault due for `operation` (unless null), or a
    // failure thrown by `body`, becomes the returned status and the last error; `body` writes
    // its out values only once nothing can fail any more.
    template <typename Body>
    Status run(const char* operation, Body&& body) {
        try {
            if (operation) {
                raiseInjectedFault(operation);
            }
            body();
            return kOk;
        } catch (const StoreFailure& failure) {
            return record(failure.status(), failure.text());
        } catch (const std::exception& failure) {
            return recordUnexpected(failure);
        }
    }

    // Throws the fault due now for `operation`, if any.
    void raiseInjectedFault(const char* operation);

    std::int32_t lastCode() const { return lastCode_; }
    const QString& lastText() const { return lastText_; }

private:
    Status record(Status status, const QString& text);
    Status recordUnexpected(const std::exception& failure);

    std::shared_ptr<StoreFaults> faults_;
    std::shared_ptr<FailureRecord> componentFailure_;
    std::int32_t lastCode_ = 0;
    QString lastText_;
};

// The out value of an operation; a null pointer fails the call.
template <typename Value>
Value& outValue(Value* value) {
    if (!value) {
        throw StoreFailure(kInvalidPointer, QString());
    }
    return *value;
}

}  // namespace quelm::payroll
