#include "export/daily_rates.h"
#include "common/day_numbers.h"
#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "tests/export/export_fixture.h"

#include <QFile>

#include <iterator>

namespace quelm::exporting::testing {
namespace {

using Days = std::vector<std::pair<qint32, DaySeconds>>;

Days daysOf(const EmployeeDays& days, qint32 first, qint32 last) {
    const auto [begin, end] = days.between(first, last);
    return Days(begin, end);
}

// On a server every read is a round trip: an employee's days come in one range query, however
// many days the range has, and the days of employees expected in advance come many at once.
class DailyRatesOnServerTest : public ExportTest {
protected:
    bool wantsServer() const override { return true; }

    std::unique_ptr<data::TTATable> dailyRates() {
        auto table = std::make_unique<data::TTATable>(session, messages);
        table->SetDatabaseName(database());
        table->SetTableName(QStringLiteral("dlyrates.db"));
        table->SetIndexName(QStringLiteral("EmpRef"));
        table->SetReadOnly(true);
        return table;
    }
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

// Employees expected in advance are read ahead, one query per range for all of them, and each
// gets the days a read of its own gives; a read that is not the next expected is read alone.
TEST_F(DailyRatesOnServerTest, ExpectedEmployeesAreReadAheadInOneQueryPerRange) {
    const auto table = dailyRates();
    table->Open();
    DailyRatesReader reader(*table);
    const auto alone = dailyRates();
    DailyRatesReader each(*alone);
    const qint32 april1 = dayNumber(QDate(2024, 4, 1));
    const qint32 april30 = dayNumber(QDate(2024, 4, 30));
    const qint32 april8 = dayNumber(QDate(2024, 4, 8));
    const qint32 april14 = dayNumber(QDate(2024, 4, 14));
    // Out of key order, a week among whole months, an employee without days, a repeat.
    const std::vector<DailyRatesReader::ExpectedRead> reads{
        {30, april1, april30}, {10, april1, april30}, {60, april8, april14}, {50, april1, april30},
        {99, april1, april30}, {70, april8, april14}, {30, april1, april30}};
    reader.expect(reads);

    qint64 before = db::serverStatementsSent();
    const EmployeeDays notExpected = reader.read(40, april1, april30);
    EXPECT_EQ(db::serverStatementsSent() - before, 1);
    EXPECT_EQ(daysOf(notExpected, april1, april30),
              daysOf(each.read(40, april1, april30), april1, april30));
    before = db::serverStatementsSent();
    std::vector<Days> readAhead;
    for (const auto& read : reads) {
        readAhead.push_back(daysOf(reader.read(read.employeeRef, read.firstDay, read.lastDay),
                                   read.firstDay, read.lastDay));
    }
    EXPECT_EQ(db::serverStatementsSent() - before, 2);
    for (size_t index = 0; index < reads.size(); ++index) {
        const auto& read = reads[index];
        SCOPED_TRACE(read.employeeRef);
        EXPECT_EQ(readAhead[index], daysOf(each.read(read.employeeRef, read.firstDay, read.lastDay),
                                           read.firstDay, read.lastDay));
    }
    EXPECT_EQ(readAhead[0].size(), 6U);
    EXPECT_EQ(readAhead[2].size(), 5U);
    EXPECT_TRUE(readAhead[4].empty());
}

// An export of many employees reads their days many employees at a time, not one query each,
// and pays each employee its own hours.
TEST_F(DailyRatesOnServerTest, AnExportOfManyEmployeesReadsTheirDaysInAFewQueries) {
    constexpr int kMany = 1200;
    constexpr int kFirst = 1001;
    QStringList employees;
    QStringList days;
    for (int ref = kFirst; ref < kFirst + kMany; ++ref) {
        employees.append(QStringLiteral("(%1, 'M%1', 1)").arg(ref));
        days.append(QStringLiteral("(%1, '2024-04-04', %2)").arg(ref).arg(ref % 9 * 900));
        days.append(QStringLiteral("(%1, '2024-04-09', 3600)").arg(ref));
        days.append(QStringLiteral("(%1, '2024-04-02', 7200)").arg(ref));
    }
    execute(QStringLiteral("emdetail.db"),
            QStringLiteral("INSERT INTO emdetail (EmployeeRef, EmployeeNo, GroupNo) VALUES ") +
                employees.join(QLatin1Char(',')));
    execute(QStringLiteral("dlyrates.db"),
            QStringLiteral("INSERT INTO dlyrates (EmployeeRef, ClockingDate, Rate1) VALUES ") +
                days.join(QLatin1Char(',')));
    addGroup(1).UseWklyRates = false;

    const qint64 before = db::serverStatementsSent();
    ASSERT_FALSE(runExport({1}));
    EXPECT_LT(db::serverStatementsSent() - before, kMany / 20);
    int paid = 0;
    for (const TEmpListObj& employee : engine->employees()) {
        if (employee.EmployeeRef >= kFirst) {
            SCOPED_TRACE(employee.EmployeeRef);
            EXPECT_EQ(employee.Hours[0], employee.EmployeeRef % 9 * 900 + 3600);
            ++paid;
        }
    }
    EXPECT_EQ(paid, kMany);
}

// A server that drops the connection of an export's daily rates stops the export with an error
// naming the database object, the server and the table, and no file is written.
TEST_F(DailyRatesOnServerTest, AConnectionDroppedWhileExportingStopsTheExport) {
    addGroup(1).UseWklyRates = false;
    ASSERT_FALSE(runExport({1}));
    ASSERT_TRUE(QFile::remove(outputFile()));
    // The engine keeps its daily rates table open: the next export reads through the same
    // connection, which the server has ended meanwhile.
    QList<TGroup*> selected{groups.front().get()};
    killServerConnections();
    try {
        engine->Execute(selected, request());
        ADD_FAILURE() << "the export went on";
    } catch (const db::EngineError& error) {
        for (const QString& named :
             {QStringLiteral("Database QSRV"),
              session.FindDatabase(database())->Param(QStringLiteral("Socket")),
              QStringLiteral("dlyrates")}) {
            EXPECT_TRUE(error.text().contains(named)) << error.text().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(outputFile()));
}

}  // namespace
}  // namespace quelm::exporting::testing
