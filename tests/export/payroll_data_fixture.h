#pragma once

#include "platform/payroll_store/company_data.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

namespace quelm::exporting::testing {

// One group of the group tables: number, name, pay period kind, PeriodEnd and pay year start.
struct GroupSpec {
    qint32 number = 0;
    QString name;
    qint32 kind = 0;
    qint32 periodEnd = 0;
    QDate payStart;
};

// A data folder as the export dialog reads it: payroll system years, groups with their names, and
// three employees with hours in the week of Monday 8 April 2024 (and either side of it):
// "1001" and "1002" in group 1, "2001" in group 2.
class PayrollDataTest : public db::testing::DataFolderTest {
protected:
    void SetUp() override;

    void makeYears(const QList<int>& years);
    void makeGroups(const QList<GroupSpec>& groups);
    void makeEmployees();
    // A key of QUELM.INI section "Payroll", as another run left it.
    static void setIniValue(const QString& key, const QString& value);
    static QString iniValue(const QString& key);
    // A payroll company "payroll.mdb" in the test's folder, user MANAGER with password "secret",
    // and link settings that open it: made of these employees, or copied from a fixture company.
    void makePayrollCompany(const std::vector<payroll::EmployeeData>& employees);
    void installPayrollCompany(const QString& fixture);
    // Each payroll employee's hours, payment line by payment line.
    QList<QList<double>> paymentHours() const;
};

}  // namespace quelm::exporting::testing
