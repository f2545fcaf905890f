#include "export/daily_rates.h"
#include "common/day_numbers.h"
#include "platform/db/server_connection.h"
#include "tests/export/export_fixture.h"

#include <iterator>

namespace quelm::exporting::testing {
namespace {

// On a server every read is a round trip: an employee's days come in one range query, however
// many days the range has.
class DailyRatesOnServerTest : public ExportTest {
protected:
    bool wantsServer() const override { return true; }
};

TEST_F(DailyRatesOnServerTest, AnEmployeesDaysComeInOneQuery) {
    data::TTATable table(session, messages);
    table.SetDatabaseName(database());
    table.SetTableName(QStringLiteral("dlyrates.db"));
    table.SetIndexName(QStringLiteral("EmpRef"));
    table.SetReadOnly(true);
    DailyRatesReader reader(table);
    const qint32 first = dayNumber(QDate(2024, 4, 1));
    const qint32 last = dayNumber(QDate(2024, 4, 30));
    reader.read(30, first, last);  // opens the table

    const qint64 before = db::serverStatementsSent();
    const EmployeeDays days = reader.read(50, first, last);
    EXPECT_EQ(db::serverStatementsSent() - before, 1);
    const auto [begin, end] = days.between(first, last);
    EXPECT_EQ(std::distance(begin, end), 14);
    const auto saturday =
        days.between(dayNumber(QDate(2024, 4, 13)), dayNumber(QDate(2024, 4, 13)));
    ASSERT_NE(saturday.first, saturday.second);
    EXPECT_EQ(saturday.first->second, (DaySeconds{0, 2 * 3600, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace quelm::exporting::testing
