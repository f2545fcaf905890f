#ifndef PLIMSEY_H
#define PLIMSEY_H

/* The legacy payroll class PayrollSDO for callers in C, as the shared library "Plimsey" exports
 * it (see docs/plimsey.md). Every entry point has C linkage and the platform's default calling
 * convention.
 *
 * Texts passed in are UTF-8 ending in NUL; null is the empty text. Texts passed out are UTF-8
 * allocated by the library; the caller frees each with PayrollSDO_FreeText. Out values are written
 * only when the call succeeds. A status has its high bit set on failure; the instance's error
 * information (PayrollSDO_GetErrorInfo) then describes it. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t PlimseyStatus;
typedef struct PlimseyPayrollSDO PlimseyPayrollSDO;

/* A class or interface identifier, laid out as COM lays out a GUID. */
typedef struct PlimseyGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} PlimseyGuid;

/* The class object that DllGetClassObject hands out for PayrollSDO. */
typedef struct PlimseyClassFactory {
    PlimseyPayrollSDO* (*CreateInstance)(void);
} PlimseyClassFactory;

/* The library's version information, readable without calling anything: the exported data
 * symbol "PlimseyVersion" (dlsym, or `nm -D Plimsey.so`). */
typedef struct PlimseyVersionInfo {
    uint16_t fileVersion[4];        /* 5, 1, 0, 2 */
    uint16_t productVersion[4];     /* 5, 1, 0, 2 */
    const char* fileVersionText;    /* "5.01.0002" */
    const char* productVersionText; /* "5.01.0002" */
    const char* fileDescription;
    const char* comments;
    const char* productName;
    int32_t selfRegistering; /* 1: the library registers itself through DllRegisterServer */
} PlimseyVersionInfo;

extern const PlimseyVersionInfo PlimseyVersion;

/* Self-registration into the registry's HKEY_CLASSES_ROOT (QUELM_REGISTRY). 0 on success. */
PlimseyStatus DllRegisterServer(void);
PlimseyStatus DllUnregisterServer(void);
/* classId must be PayrollSDO's, interfaceId IClassFactory's or IUnknown's; *classObject then
 * points to a PlimseyClassFactory that lives as long as the library. */
PlimseyStatus DllGetClassObject(const PlimseyGuid* classId, const PlimseyGuid* interfaceId,
                                void** classObject);
/* 0 when no instance is alive, 1 otherwise. */
PlimseyStatus DllCanUnloadNow(void);

/* An empty instance; null only when memory ran out. */
PlimseyPayrollSDO* PayrollSDO_Create(void);
/* Releases the instance and every reference it holds, without disconnecting. */
void PayrollSDO_Release(PlimseyPayrollSDO* sdo);
/* The status of the instance's last call; for a failure, its source and description too (each
 * to be freed; either pointer may be null). */
PlimseyStatus PayrollSDO_GetErrorInfo(PlimseyPayrollSDO* sdo, char** source, char** description);
void PayrollSDO_FreeText(char* text);

/* The operations in interface order. Company, Employee and Connection give the instance's own
 * data object (null when empty), valid while the instance holds it. Booleans are -1 (true) and 0
 * (false) out, any non-zero value in. */
PlimseyStatus PayrollSDO_ConnectToDB(PlimseyPayrollSDO* sdo, const char* path, const char* username,
                                     const char* password);
PlimseyStatus PayrollSDO_DisconnectDB(PlimseyPayrollSDO* sdo);
PlimseyStatus PayrollSDO_Company(PlimseyPayrollSDO* sdo, void** company);
PlimseyStatus PayrollSDO_Employee(PlimseyPayrollSDO* sdo, void** employee);
PlimseyStatus PayrollSDO_Connection(PlimseyPayrollSDO* sdo, void** connection);
PlimseyStatus PayrollSDO_GetCurrentEmployee(PlimseyPayrollSDO* sdo, int16_t* ref, char** surname,
                                            char** forname, char** employeeNo,
                                            int16_t* employeeIndex);
PlimseyStatus PayrollSDO_GetEmployee(PlimseyPayrollSDO* sdo, int16_t* ref, char** surname,
                                     char** forname, char** employeeNo, int16_t employeeIndex);
PlimseyStatus PayrollSDO_FirstEmployee(PlimseyPayrollSDO* sdo);
PlimseyStatus PayrollSDO_NextEmployee(PlimseyPayrollSDO* sdo, int16_t* result);
PlimseyStatus PayrollSDO_AddEmployeePayment(PlimseyPayrollSDO* sdo, int16_t employeeIndex,
                                            double payHours, int16_t payIndex, int16_t defaultRate);
PlimseyStatus PayrollSDO_AddEmployeePaymentCompany(PlimseyPayrollSDO* sdo, int16_t employeeIndex,
                                                   double payHours, int32_t payReference,
                                                   int16_t defaultRate);

#ifdef __cplusplus
}
#endif

#endif
