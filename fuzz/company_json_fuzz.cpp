#include "common/error.h"
#include "platform/payroll_store/company_json.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// A company form as `company create --from` reads it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        quelm::payroll::companyJson(quelm::payroll::parseCompanyJson(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    } catch (const quelm::Error&) {
    }
    return 0;
}
