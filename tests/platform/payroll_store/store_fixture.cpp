/*
 * Provides helpers shared by the payroll store tests. They give the sample company both as parsed
 * data and as the store gives it back, and a StoreTest fixture copies the company file into each
 * test folder and connects to it. Wrappers fetch a cursor, payment lines or the last error,
 * recording failures as non-fatal expectations and still returning what they got.
 */
#include "tests/platform/payroll_store/store_fixture.h"

#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"

namespace quelm::payroll::testing {

CompanyData sampleCompany() {
    return parseCompanyJson(
        quelm::testing::readSourceFixture(QStringLiteral("sample_company.json")));
}

CompanyData sampleAsStored() {
    CompanyData company = sampleCompany();
    for (UserData& user : company.users) {
        // Clearing each password lets the parsed sample compare equal with what readCompanyStore
        // gives back.
        user.password.clear();
    }
    return company;
}

void StoreTest::SetUp() {
    quelm::testing::TempFolderTest::SetUp();
    copyFixture(QStringLiteral("sample_company.mdb"), QStringLiteral("payroll.mdb"));
}

std::shared_ptr<IConnection> StoreTest::connect(const ConnectionFactory& factory) {
    std::shared_ptr<IConnection> connection = factory();
    const Status status = connection->ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                                        QString::fromLatin1(kPassword));
    EXPECT_EQ(status, kOk) << lastError(*connection).toStdString();
    return connection;
}

std::shared_ptr<IEmployee> cursorOf(IConnection& connection) {
    std::shared_ptr<IEmployee> cursor;
    EXPECT_EQ(connection.GetEmployee(&cursor), kOk) << lastError(connection).toStdString();
    return cursor;
}

// Moving the cursor first means this can leave an employee, which makes payment objects fetched
// earlier stale.
std::shared_ptr<IEmployeePayment> paymentsAt(IEmployee& cursor, std::int32_t index) {
    std::shared_ptr<IEmployeePayment> payments;
    EXPECT_EQ(cursor.MoveTo(index), kOk);
    EXPECT_EQ(cursor.GetPayment(&payments), kOk);
    return payments;
}

QString lastError(IConnection& connection) {
    std::shared_ptr<ILastError> lastError;
    std::int32_t code = 0;
    QString text;
    // The chain stops at the first failure, so lastError is used only after GetLastError
    // succeeded, and any failure gives the placeholder.
    if (failed(connection.GetLastError(&lastError)) || failed(lastError->get_Code(&code)) ||
        failed(lastError->get_Text(&text))) {
        return QStringLiteral("(no last error)");
    }
    return QStringLiteral("%1: %2").arg(code).arg(text);
}

CompanyData StoreTest::stored() const {
    return readCompanyStore(storePath());
}

}  // namespace quelm::payroll::testing
