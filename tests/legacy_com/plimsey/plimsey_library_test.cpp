/*
 * Loads the built Plimsey library by its bare name and drives it only through its exported C entry
 * points, on top of the payroll store fixture that supplies storePath(), the user, the password
 * and stored(). Each test looks up entry points by name with entry() and casts each one to the
 * type of its matching declaration in plimsey.h. Objects come from DllGetClassObject followed by
 * the factory's CreateInstance. Texts the library returns go through taken(), which copies them
 * and then frees them. The tests cover version data, class-object lookup, walking employees and
 * posting hours, a refused login, and the error information left after a failed call.
 */
#include "legacy_com/plimsey/plimsey.h"

#include "platform/library/deliverable_library.h"
#include "tests/platform/payroll_store/store_fixture.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>

namespace quelm::legacy {
namespace {

// The built library, loaded by its bare name as callers load it.
class PlimseyLibraryTest : public payroll::testing::StoreTest {
protected:
    // The fixture's store setup runs first, and a zero handle stops the test with the loader's own
    // error text.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_NE(library.handle(), 0u) << library.lastError().toStdString();
    }

    // A missing symbol records a non-fatal failure that names it, and the null address is still
    // cast and returned, so callers rely on the symbol being present.
    template <typename Function>
    Function* entry(const char* name) const {
        void* address = library.entryPoint(name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<Function*>(address);
    }

    // Takes a text the library handed out.
    QString taken(char* text) const {
        // The text is copied before PayrollSDO_FreeText runs because the buffer belongs to the
        // library and is released by its own free call, and a null text yields a null QString.
        const QString result = QString::fromUtf8(text);
        entry<decltype(PayrollSDO_FreeText)>("PayrollSDO_FreeText")(text);
        return result;
    }

    // Asks DllGetClassObject for the factory of the payroll class under the second identifier,
    // expecting status 0, and makes one instance from it; when no factory comes back it returns
    // null so callers can assert on it.
    PlimseyPayrollSDO* create() const {
        const PlimseyGuid payrollSdo = {
            0x7CE61A7A, 0x9480, 0x4E74, {0xB2, 0x2F, 0x23, 0xCB, 0xAA, 0xEE, 0xB2, 0x95}};
        const PlimseyGuid classFactory = {
            0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
        void* object = nullptr;
        EXPECT_EQ(entry<decltype(DllGetClassObject)>("DllGetClassObject")(&payrollSdo,
                                                                          &classFactory, &object),
                  0u);
        return object ? static_cast<PlimseyClassFactory*>(object)->CreateInstance() : nullptr;
    }

    // Built once for each test object, and SetUp checks its handle before any test body uses it.
    const DeliverableLibrary library{QStringLiteral("Plimsey")};
};

TEST_F(PlimseyLibraryTest, CarriesItsVersionInformation) {
    // PlimseyVersion is a data symbol rather than a function, so it is cast straight to the
    // structure instead of going through entry().
    const auto* version =
        static_cast<const PlimseyVersionInfo*>(library.entryPoint("PlimseyVersion"));
    ASSERT_NE(version, nullptr);
    // The numeric versions are compared as four 16-bit words with memcmp, so 5,1,0,2 must match
    // the text form 5.01.0002 exactly.
    const std::uint16_t kNumbers[4] = {5, 1, 0, 2};
    EXPECT_EQ(std::memcmp(version->fileVersion, kNumbers, sizeof kNumbers), 0);
    EXPECT_EQ(std::memcmp(version->productVersion, kNumbers, sizeof kNumbers), 0);
    EXPECT_STREQ(version->fileVersionText, "5.01.0002");
    EXPECT_STREQ(version->productVersionText, "5.01.0002");
    EXPECT_STREQ(version->fileDescription, "Interface to Sage Payroll Data Objects");
    EXPECT_STREQ(version->comments, "Sage Payroll V13.02 Interface");
    EXPECT_STREQ(version->productName, "Vantrel");
    EXPECT_EQ(version->selfRegistering, 1);
}

TEST_F(PlimseyLibraryTest, HandsOutItsClassOnlyForItsOwnIdentifiers) {
    const PlimseyGuid other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    const PlimseyGuid unknown = {
        0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    const PlimseyGuid payrollSdo = {
        0x7CE61A7A, 0x9480, 0x4E74, {0xB2, 0x2F, 0x23, 0xCB, 0xAA, 0xEE, 0xB2, 0x95}};
    auto* getClassObject = entry<decltype(DllGetClassObject)>("DllGetClassObject");
    // The out pointer starts pointing at itself so the first call has to visibly reset it to null
    // rather than leave it untouched.
    void* object = &object;
    EXPECT_EQ(getClassObject(&other, &unknown, &object), 0x80040111u);
    EXPECT_EQ(object, nullptr);
    // The right class with an interface identifier it does not hand out gives a different status
    // from an unknown class.
    EXPECT_EQ(getClassObject(&payrollSdo, &other, &object), 0x80004002u);
    EXPECT_EQ(getClassObject(&payrollSdo, &unknown, &object), 0u);
    EXPECT_NE(object, nullptr);
}

TEST_F(PlimseyLibraryTest, WalksAndPostsThroughTheCInterface) {
    auto* canUnloadNow = entry<decltype(DllCanUnloadNow)>("DllCanUnloadNow");
    PlimseyPayrollSDO* sdo = create();
    ASSERT_NE(sdo, nullptr);
    // DllCanUnloadNow reports 1 while an instance lives and 0 once PayrollSDO_Release has run, so
    // it tracks live instances.
    EXPECT_EQ(canUnloadNow(), 1u) << "an instance is alive";

    const QByteArray store = storePath().toUtf8();
    EXPECT_EQ(entry<decltype(PayrollSDO_ConnectToDB)>("PayrollSDO_ConnectToDB")(
                  sdo, store.constData(), payroll::testing::kUser, payroll::testing::kPassword),
              0u);
    void* employees = nullptr;
    EXPECT_EQ(entry<decltype(PayrollSDO_Employee)>("PayrollSDO_Employee")(sdo, &employees), 0u);
    EXPECT_NE(employees, nullptr);

    EXPECT_EQ(entry<decltype(PayrollSDO_FirstEmployee)>("PayrollSDO_FirstEmployee")(sdo), 0u);
    auto* next = entry<decltype(PayrollSDO_NextEmployee)>("PayrollSDO_NextEmployee");
    auto* current = entry<decltype(PayrollSDO_GetCurrentEmployee)>("PayrollSDO_GetCurrentEmployee");
    QStringList walked;
    // Starting at -1 makes the body run at least once; NextEmployee answers -1 while it moved to
    // another employee and 0 after the last one.
    std::int16_t more = -1;
    while (more != 0) {
        std::int16_t ref = 0;
        std::int16_t index = 0;
        char* surname = nullptr;
        char* forname = nullptr;
        char* worksNumber = nullptr;
        ASSERT_EQ(current(sdo, &ref, &surname, &forname, &worksNumber, &index), 0u);
        // Each row reads reference, works number, forename, surname, index; for example "1 100 Ann
        // Lee 0", and every text is freed once it is read.
        walked << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(ref)
                      .arg(taken(worksNumber), taken(forname), taken(surname))
                      .arg(index);
        ASSERT_EQ(next(sdo, &more), 0u);
        EXPECT_TRUE(more == -1 || more == 0) << more;
    }
    EXPECT_EQ(walked,
              QStringList({QStringLiteral("1 100 Ann Lee 0"), QStringLiteral("2 101 Ben Ode 1"),
                           QStringLiteral("7 AB12 Cat Ma 2"), QStringLiteral("9 103 Dan Roe 3")}));

    // The posting is read back from the store only after PayrollSDO_DisconnectDB, and it must land
    // as the second payment line of the fourth stored employee, carrying the given hours.
    EXPECT_EQ(entry<decltype(PayrollSDO_AddEmployeePaymentCompany)>(
                  "PayrollSDO_AddEmployeePaymentCompany")(sdo, 3, 12.25, 103, -1),
              0u);
    EXPECT_EQ(entry<decltype(PayrollSDO_DisconnectDB)>("PayrollSDO_DisconnectDB")(sdo), 0u);
    const payroll::PaymentLineData posted = stored().employees[3].payments[1];
    EXPECT_EQ(posted.hours, 12.25);
    EXPECT_EQ(posted.rate, 20.0) << "the line's default rate";

    entry<decltype(PayrollSDO_Release)>("PayrollSDO_Release")(sdo);
    EXPECT_EQ(canUnloadNow(), 0u);
}

TEST_F(PlimseyLibraryTest, ARefusedLoginIsShownWithThePayrollsLastError) {
    PlimseyPayrollSDO* sdo = create();
    ASSERT_NE(sdo, nullptr);
    // The environment variable sends messages to stderr, which is captured, and it is unset
    // straight after the capture so it does not reach other tests.
    qputenv("QUELM_MESSAGES", "console");
    ::testing::internal::CaptureStderr();
    const QByteArray store = storePath().toUtf8();
    const PlimseyStatus status = entry<decltype(PayrollSDO_ConnectToDB)>("PayrollSDO_ConnectToDB")(
        sdo, store.constData(), payroll::testing::kUser, "wrong");
    const std::string shown = ::testing::internal::GetCapturedStderr();
    qunsetenv("QUELM_MESSAGES");
    // The refused login still returns status 0; the refusal shows only in the printed message and
    // in the null company that follows.
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(shown,
              "message: Payroll SDO generated the following error: -2147221398 Invalid clipboard "
              "format\n");
    // Starts self-pointing so the test can see PayrollSDO_Company overwrite it with null.
    void* company = &company;
    EXPECT_EQ(entry<decltype(PayrollSDO_Company)>("PayrollSDO_Company")(sdo, &company), 0u);
    EXPECT_EQ(company, nullptr);
    entry<decltype(PayrollSDO_Release)>("PayrollSDO_Release")(sdo);
}

TEST_F(PlimseyLibraryTest, AFailedCallLeavesItsErrorInformation) {
    PlimseyPayrollSDO* sdo = create();
    ASSERT_NE(sdo, nullptr);
    auto* errorInfo = entry<decltype(PayrollSDO_GetErrorInfo)>("PayrollSDO_GetErrorInfo");
    const QByteArray store = storePath().toUtf8();
    entry<decltype(PayrollSDO_ConnectToDB)>("PayrollSDO_ConnectToDB")(
        sdo, store.constData(), payroll::testing::kUser, payroll::testing::kPassword);

    // The reference is preset to 77 and the surname to null to show that a failed GetEmployee at
    // index 9, with only 4 employees, writes nothing.
    std::int16_t ref = 77;
    char* surname = nullptr;
    EXPECT_EQ(entry<decltype(PayrollSDO_GetEmployee)>("PayrollSDO_GetEmployee")(
                  sdo, &ref, &surname, nullptr, nullptr, 9),
              0x8002000Bu);
    EXPECT_EQ(ref, 77) << "nothing written on failure";
    EXPECT_EQ(surname, nullptr);
    char* source = nullptr;
    char* description = nullptr;
    // GetErrorInfo returns the status of the last failed call and hands out its source and
    // description as library-owned texts.
    EXPECT_EQ(errorInfo(sdo, &source, &description), 0x8002000Bu);
    EXPECT_EQ(taken(source), QString());
    EXPECT_EQ(taken(description), QStringLiteral("No employee at index 9 of 4"));

    // A later success clears it.
    EXPECT_EQ(entry<decltype(PayrollSDO_FirstEmployee)>("PayrollSDO_FirstEmployee")(sdo), 0u);
    // Null out pointers are accepted when only the status is wanted, and the status is 0 after the
    // successful FirstEmployee.
    EXPECT_EQ(errorInfo(sdo, nullptr, nullptr), 0u);
    entry<decltype(PayrollSDO_Release)>("PayrollSDO_Release")(sdo);
}

}  // namespace
}  // namespace quelm::legacy
