/*
 * Builds the tables a payroll export test reads in its data folder through the base fixture's
 * makeTable: system years, group detail and name rows, and three employees with daily rate hours.
 * It also reads and writes keys of the payroll ini section, installs a company "payroll.mdb" with
 * a registry under the test's path, and reads each employee's payment-line hours back from that
 * store. SetUp resets the shared rate mapping first, so each test starts from the same codes.
 */
#include "tests/export/payroll_data_fixture.h"

#include "export/payroll_settings.h"
#include "export/quelm_export_tables.h"
#include "export/rate_mapping.h"
#include "platform/payroll_store/company_store.h"
#include "platform/profile/profile_file.h"
#include "platform/registry/registry.h"
#include "tests/export/group_tables.h"
#include "tests/support/company_fixture.h"

namespace quelm::exporting::testing {

namespace {

// Hours in the daily rate rows are seconds, so 3 * kHour is 10800, that is 3 h.
constexpr int kHour = 3600;

// One daily rates row: employee, ISO date, seconds at rate 1 and rate 2, then ten zeros for the
// remaining columns.
QVariantList day(int employee, const char* date, int rate1, int rate2 = 0) {
    return {employee, QLatin1String(date), rate1, rate2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

}  // namespace

void PayrollDataTest::SetUp() {
    DataFolderTest::SetUp();
    // Each rate maps to its own number and zero-hour records are off, whatever an earlier test
    // left.
    RateCodes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    OutputZeroHours = false;
}

void PayrollDataTest::makeYears(const QList<int>& years) {
    QList<QVariantList> rows;
    for (const int year : years) {
        rows.append(QVariantList{year});
    }
    // One single-column row per year, in the order given.
    makeTable(QStringLiteral("sysyear.db"), payrollYearTable(), rows);
}

void PayrollDataTest::makeGroups(const QList<GroupSpec>& groups) {
    QList<QVariantList> details;
    QList<QVariantList> names;
    for (const GroupSpec& group : groups) {
        // The pay year start goes in as ISO date text, and UseWklyRates is always 0.
        details.append(groupDetailRow(
            group.number, {{QStringLiteral("PayPeriodType"), group.kind},
                           {QStringLiteral("PeriodEnd"), group.periodEnd},
                           {QStringLiteral("PayStartDate"), group.payStart.toString(Qt::ISODate)},
                           {QStringLiteral("UseWklyRates"), 0}}));
        // Name rows are written in the same order as detail rows and pair the same number with the
        // group's name.
        names.append({group.number, group.name});
    }
    makeTable(QStringLiteral("groupdt.db"), groupDetailDefinition(), details);
    makeTable(QStringLiteral("groupnm.db"), groupNameTable(), names);
}

void PayrollDataTest::makeEmployees() {
    // The first column is the id that the daily rows use. The last column is the group: 10 and 20
    // are in group 1, 30 is in group 2.
    makeTable(QStringLiteral("emdetail"), employeeDetailTable(),
              {{10, QStringLiteral("1001"), 1},
               {20, QStringLiteral("1002"), 1},
               {30, QStringLiteral("2001"), 2}});
    // 7 and 15 April fall on either side of the week of Monday 8 April. 27000 s is 7.5 h, and
    // employee 10 has only rate-2 hours on 9 April.
    makeTable(QStringLiteral("dlyrates.db"), dailyRatesTable(),
              {day(10, "2024-04-07", 3 * kHour), day(10, "2024-04-08", 8 * kHour),
               day(10, "2024-04-09", 0, 2 * kHour), day(20, "2024-04-10", 27000),
               day(10, "2024-04-15", 4 * kHour), day(30, "2024-04-08", 5 * kHour)});
}

void PayrollDataTest::setIniValue(const QString& key, const QString& value) {
    profile::ProfileFile(QLatin1String(kPayrollIniFile))
        .writeString(QLatin1String(kPayrollSection), key, value);
}

QString PayrollDataTest::iniValue(const QString& key) {
    // The "(none)" default tells a missing key apart from one that is set to an empty value.
    return profile::ProfileFile(QLatin1String(kPayrollIniFile))
        .readString(QLatin1String(kPayrollSection), key, QStringLiteral("(none)"));
}

void PayrollDataTest::makePayrollCompany(const std::vector<payroll::EmployeeData>& employees) {
    // Both install paths write the same company file and registry folder, so paymentHours reads
    // whichever one ran last.
    Registry registry(path("registry"));
    quelm::testing::installCompanyWithSettings(employees, path("payroll.mdb"), registry);
}

void PayrollDataTest::installPayrollCompany(const QString& fixture) {
    Registry registry(path("registry"));
    quelm::testing::installCompanyWithSettings(fixture, path("payroll.mdb"), registry);
}

QList<QList<double>> PayrollDataTest::paymentHours() const {
    QList<QList<double>> result;
    // The store is read again on each call, giving one inner list per employee in store order.
    for (const payroll::EmployeeData& employee :
         payroll::readCompanyStore(path("payroll.mdb")).employees) {
        QList<double> hours;
        for (const payroll::PaymentLineData& line : employee.payments) {
            hours.append(line.hours);
        }
        result.append(hours);
    }
    return result;
}

}  // namespace quelm::exporting::testing
