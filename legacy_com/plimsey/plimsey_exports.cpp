// The legacy class's C interface, its self-registration and its version information. Every
// failure is caught here: nothing is thrown across an export.

#include "legacy_com/plimsey/plimsey.h"

#include "common/error.h"
#include "common/export_abi.h"
#include "legacy_com/com_identity.h"
#include "legacy_com/payroll_sdo.h"
#include "legacy_com/server_registration.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/environment_message_seam.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

using quelm::legacy::PayrollSDO;
using quelm::legacy::SdoResult;

// One instance of the class with the error information of its last call.
struct PlimseyPayrollSDO {
    // The seam is held by reference and must outlive the instance; the one from messages() lives
    // until the process exits.
    PlimseyPayrollSDO(quelm::legacy::DataObjectClasses classes, quelm::MessageSeam& messages)
        : sdo(std::move(classes), messages) {}

    PayrollSDO sdo;
    // Starts as a success with empty texts. It is overwritten by each operation that runs through
    // call(), and never by PayrollSDO_GetErrorInfo.
    SdoResult lastResult;
};

namespace {

constexpr PlimseyStatus kOk = 0;
// The negative answer of DllCanUnloadNow; its high bit is clear, so it is not a failure.
constexpr PlimseyStatus kFalse = 1;
constexpr PlimseyStatus kNoInterface = 0x80004002;
constexpr PlimseyStatus kClassNotAvailable = 0x80040111;
// Self-registration could not write the class's keys.
constexpr PlimseyStatus kClassRegistrationFailed = 0x80040201;

// Instances made by PayrollSDO_Create and not yet released. It is atomic so that concurrent
// creates and releases keep the count exact.
std::atomic<int> liveInstances{0};

// One payroll data objects component for the whole process, as the system has one: its LastError
// objects report the latest failure of any instance.
const quelm::payroll::StoreComponent& component() {
    // Built on first use and shared by every instance; a function-local static is initialised
    // exactly once, even when several threads reach it.
    static const quelm::payroll::StoreComponent instance;
    return instance;
}

quelm::EnvironmentMessageSeam& messages() {
    static quelm::EnvironmentMessageSeam seam;
    return seam;
}

QString textArgument(const char* text) {
    return QString::fromUtf8(quelm::readTextArgument(text));
}

// QByteArray keeps a NUL after its bytes, so copying size()+1 bytes takes the terminator too;
// "abc" becomes 4 bytes. It uses malloc because PayrollSDO_FreeText releases with free. On
// allocation failure it returns null.
char* copiedText(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    auto* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes.size()) + 1));
    if (copy != nullptr) {
        std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
    }
    return copy;
}

// A null out pointer means the caller does not want that text, and nothing is allocated for it.
void giveText(char** out, const QString& text) {
    if (out != nullptr) {
        *out = copiedText(text);
    }
}

// Runs one operation on the instance and keeps its result as the instance's error information.
template <typename Operation>
PlimseyStatus call(PlimseyPayrollSDO* instance, Operation operation) {
    // With no instance there is nowhere to keep error information, so the status is returned
    // directly.
    if (instance == nullptr) {
        return quelm::payroll::kInvalidPointer;
    }
    try {
        // Any exception becomes kUnspecifiedError with an empty source. The description comes from
        // what() for a std::exception and is empty for anything else. The returned status is the
        // kept one, so a following PayrollSDO_GetErrorInfo reports the same status.
        instance->lastResult = operation(instance->sdo);
    } catch (const std::exception& failure) {
        instance->lastResult = {
            quelm::payroll::kUnspecifiedError, {}, QString::fromLocal8Bit(failure.what())};
    } catch (...) {
        instance->lastResult = {quelm::payroll::kUnspecifiedError, {}, {}};
    }
    return instance->lastResult.status;
}

// The library file this code was loaded from.
QString libraryPath() {
    Dl_info info{};
    // dladdr on the address of an exported data symbol names the shared object that holds it. A
    // failure, or no file name, gives the empty path, which DllRegisterServer refuses.
    if (dladdr(&PlimseyVersion, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    // Made absolute because the loader may report the name as it was given, relative to the
    // current directory.
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

template <typename Change>
PlimseyStatus changeRegistration(Change change) {
    // Any exception is reported as the single registration failure status, including one from
    // opening the registry and the empty-path error thrown below.
    try {
        quelm::Registry registry = quelm::Registry::fromEnvironment();
        change(registry);
        return kOk;
    } catch (...) {
        return kClassRegistrationFailed;
    }
}

constexpr PlimseyGuid kPayrollSdoClass = {
    0x7CE61A7A, 0x9480, 0x4E74, {0xB2, 0x2F, 0x23, 0xCB, 0xAA, 0xEE, 0xB2, 0x95}};
constexpr PlimseyGuid kIUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr PlimseyGuid kIClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Compares field by field, with data4 as its eight bytes.
bool sameGuid(const PlimseyGuid& left, const PlimseyGuid& right) {
    return left.data1 == right.data1 && left.data2 == right.data2 && left.data3 == right.data3 &&
           std::memcmp(left.data4, right.data4, sizeof left.data4) == 0;
}

// Its CreateInstance is PayrollSDO_Create, so instances made through the factory are counted in
// liveInstances as well.
const PlimseyClassFactory kClassFactory = {&PayrollSDO_Create};

}  // namespace

// Plain constant data, so callers can read it without running any library code. Its
// selfRegistering flag matches the DllRegisterServer below.
const PlimseyVersionInfo PlimseyVersion = {
    {5, 1, 0, 2},
    {5, 1, 0, 2},
    "5.01.0002",
    "5.01.0002",
    "Interface to Sage Payroll Data Objects",
    "Sage Payroll V13.02 Interface",
    "Vantrel",
    1,
};

QUELM_EXPORT PlimseyStatus DllRegisterServer(void) {
    return changeRegistration([](quelm::Registry& registry) {
        const QString path = libraryPath();
        if (path.isEmpty()) {
            throw quelm::Error(QStringLiteral("The library cannot tell where it was loaded from"));
        }
        quelm::legacy::registerServer(registry, path);
    });
}

QUELM_EXPORT PlimseyStatus DllUnregisterServer(void) {
    return changeRegistration(
        [](quelm::Registry& registry) { quelm::legacy::unregisterServer(registry); });
}

QUELM_EXPORT PlimseyStatus DllGetClassObject(const PlimseyGuid* classId,
                                             const PlimseyGuid* interfaceId, void** classObject) {
    // All three pointers are checked before anything is written. After that, *classObject is
    // cleared so that every later refusal leaves it null.
    if (classObject == nullptr || classId == nullptr || interfaceId == nullptr) {
        return quelm::payroll::kInvalidPointer;
    }
    *classObject = nullptr;
    if (!sameGuid(*classId, kPayrollSdoClass)) {
        return kClassNotAvailable;
    }
    if (!sameGuid(*interfaceId, kIClassFactory) && !sameGuid(*interfaceId, kIUnknown)) {
        return kNoInterface;
    }
    *classObject = const_cast<PlimseyClassFactory*>(&kClassFactory);
    return kOk;
}

QUELM_EXPORT PlimseyStatus DllCanUnloadNow(void) {
    // A snapshot of the count: an instance created right after the check is not reflected in the
    // answer.
    return liveInstances.load() == 0 ? kOk : kFalse;
}

QUELM_EXPORT PlimseyPayrollSDO* PayrollSDO_Create(void) {
    try {
        const quelm::payroll::StoreComponent& store = component();
        // Every instance shares the component's factories. The lambda captures the static
        // component by reference, which stays valid for the life of the process.
        auto* instance = new PlimseyPayrollSDO({store.connectionFactory(), store.lastErrorFactory(),
                                                [&store] { return store.latestFailureText(); }},
                                               messages());
        // Counted only after construction has succeeded, so a failed new leaves the count
        // unchanged and returns null.
        ++liveInstances;
        return instance;
    } catch (...) {
        return nullptr;
    }
}

QUELM_EXPORT void PayrollSDO_Release(PlimseyPayrollSDO* sdo) {
    if (sdo != nullptr) {
        // The destructor drops the instance's references to its data objects; DisconnectDB is not
        // called. A null pointer is ignored and is not counted.
        delete sdo;
        --liveInstances;
    }
}

QUELM_EXPORT PlimseyStatus PayrollSDO_GetErrorInfo(PlimseyPayrollSDO* sdo, char** source,
                                                   char** description) {
    if (sdo == nullptr) {
        return quelm::payroll::kInvalidPointer;
    }
    // Texts are allocated even after a success, as empty strings, and the caller must free them.
    giveText(source, sdo->lastResult.source);
    giveText(description, sdo->lastResult.description);
    return sdo->lastResult.status;
}

QUELM_EXPORT void PayrollSDO_FreeText(char* text) {
    // free on null does nothing, so a text left null may be passed back as well.
    std::free(text);
}

QUELM_EXPORT PlimseyStatus PayrollSDO_ConnectToDB(PlimseyPayrollSDO* sdo, const char* path,
                                                  const char* username, const char* password) {
    return call(sdo, [&](PayrollSDO& instance) {
        return instance.ConnectToDB(textArgument(path), textArgument(username),
                                    textArgument(password));
    });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_DisconnectDB(PlimseyPayrollSDO* sdo) {
    return call(sdo, [](PayrollSDO& instance) { return instance.DisconnectDB(); });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_Company(PlimseyPayrollSDO* sdo, void** company) {
    // The local shared_ptr drops its reference when the lambda returns. The raw pointer handed out
    // stays valid only through the reference the instance itself keeps.
    return call(sdo, [&](PayrollSDO& instance) {
        std::shared_ptr<quelm::payroll::ICompany> result;
        const SdoResult status = instance.Company(result);
        // Null is written when the instance holds no company. A failure leaves *company untouched.
        if (!status.failed() && company != nullptr) {
            *company = result.get();
        }
        return status;
    });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_Employee(PlimseyPayrollSDO* sdo, void** employee) {
    return call(sdo, [&](PayrollSDO& instance) {
        std::shared_ptr<quelm::payroll::IEmployee> result;
        const SdoResult status = instance.Employee(result);
        if (!status.failed() && employee != nullptr) {
            *employee = result.get();
        }
        return status;
    });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_Connection(PlimseyPayrollSDO* sdo, void** connection) {
    return call(sdo, [&](PayrollSDO& instance) {
        std::shared_ptr<quelm::payroll::IConnection> result;
        const SdoResult status = instance.Connection(result);
        if (!status.failed() && connection != nullptr) {
            *connection = result.get();
        }
        return status;
    });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_GetCurrentEmployee(PlimseyPayrollSDO* sdo, int16_t* ref,
                                                         char** surname, char** forname,
                                                         char** employeeNo,
                                                         int16_t* employeeIndex) {
    // The values are gathered in locals and copied out only on success. A failure therefore leaves
    // every out value untouched, even where PayrollSDO has already filled part of its own out
    // parameters.
    return call(sdo, [&](PayrollSDO& instance) {
        std::int16_t reference = 0;
        std::int16_t index = 0;
        QString surnameText, fornameText, worksNumber;
        const SdoResult status =
            instance.GetCurrentEmployee(reference, surnameText, fornameText, worksNumber, index);
        if (!status.failed()) {
            if (ref != nullptr) {
                *ref = reference;
            }
            giveText(surname, surnameText);
            giveText(forname, fornameText);
            giveText(employeeNo, worksNumber);
            if (employeeIndex != nullptr) {
                *employeeIndex = index;
            }
        }
        return status;
    });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_GetEmployee(PlimseyPayrollSDO* sdo, int16_t* ref,
                                                  char** surname, char** forname, char** employeeNo,
                                                  int16_t employeeIndex) {
    // Unlike GetCurrentEmployee, the index is an input here and is not written back.
    return call(sdo, [&](PayrollSDO& instance) {
        std::int16_t reference = 0;
        QString surnameText, fornameText, worksNumber;
        const SdoResult status =
            instance.GetEmployee(reference, surnameText, fornameText, worksNumber, employeeIndex);
        if (!status.failed()) {
            if (ref != nullptr) {
                *ref = reference;
            }
            giveText(surname, surnameText);
            giveText(forname, fornameText);
            giveText(employeeNo, worksNumber);
        }
        return status;
    });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_FirstEmployee(PlimseyPayrollSDO* sdo) {
    return call(sdo, [](PayrollSDO& instance) { return instance.FirstEmployee(); });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_NextEmployee(PlimseyPayrollSDO* sdo, int16_t* result) {
    return call(sdo, [&](PayrollSDO& instance) {
        bool moved = false;
        const SdoResult status = instance.NextEmployee(moved);
        // Written as -1 for true and 0 for false; a failure leaves *result untouched.
        if (!status.failed() && result != nullptr) {
            *result = moved ? -1 : 0;
        }
        return status;
    });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_AddEmployeePayment(PlimseyPayrollSDO* sdo,
                                                         int16_t employeeIndex, double payHours,
                                                         int16_t payIndex, int16_t defaultRate) {
    return call(sdo, [&](PayrollSDO& instance) {
        // Any non-zero flag counts as true, so 1 and -1 both select the default rate.
        return instance.AddEmployeePayment(employeeIndex, payHours, payIndex, defaultRate != 0);
    });
}

QUELM_EXPORT PlimseyStatus PayrollSDO_AddEmployeePaymentCompany(PlimseyPayrollSDO* sdo,
                                                                int16_t employeeIndex,
                                                                double payHours,
                                                                int32_t payReference,
                                                                int16_t defaultRate) {
    // The line is found by the 32-bit pay reference; the employee index and the flag are handled
    // as in AddEmployeePayment.
    return call(sdo, [&](PayrollSDO& instance) {
        return instance.AddEmployeePaymentCompany(employeeIndex, payHours, payReference,
                                                  defaultRate != 0);
    });
}
