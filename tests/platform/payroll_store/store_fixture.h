#pragma once

#include "platform/payroll_objects/connection_factory.h"
#include "platform/payroll_store/company_data.h"
#include "platform/payroll_store/store_connection.h"
#include "tests/support/temp_folder.h"

#include <memory>

namespace quelm::payroll::testing {

inline constexpr char kUser[] = "MANAGER";
inline constexpr char kPassword[] = "s3cret pass";

// Four employees in cursor order; the third has no payment lines
// (tests/fixtures/sample_company.json).
CompanyData sampleCompany();
// The sample as a company file gives it back: users by name only.
CompanyData sampleAsStored();

// The connection's employee cursor.
std::shared_ptr<IEmployee> cursorOf(IConnection& connection);
// The cursor's payment lines after moving it to `index`.
std::shared_ptr<IEmployeePayment> paymentsAt(IEmployee& cursor, std::int32_t index);
// The connection's last error as "<code>: <text>".
QString lastError(IConnection& connection);

// A test with its own copy of the sample company in its folder.
class StoreTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override;

    QString storePath() const { return path(QStringLiteral("payroll.mdb")); }
    // A Connection connected to the sample company as kUser.
    std::shared_ptr<IConnection> connect(
        const ConnectionFactory& factory = storeConnectionFactory());
    // What the company file holds now.
    CompanyData stored() const;
};

}  // namespace quelm::payroll::testing
