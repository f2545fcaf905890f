/*
 * Builds the export benchmark's data folder. It creates the employee, group and daily rates tables
 * through a session, then fills each table in one SQLite transaction with rows that depend only on
 * their index, so every build gives the same data. Group flags come from remainders of the group
 * number, employees are dealt round-robin over the groups, and each employee gets one record per
 * day plus a second, short record on some days.
 */
#include "bench/export_bench_data.h"

#include "export/quelm_export_tables.h"
#include "platform/db/session.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QStringList>

#include <chrono>

namespace quelm::bench {

namespace {

// Hours are stored as seconds, so 39 * kHour writes 140,400.
constexpr int kHour = 3600;
constexpr std::chrono::milliseconds kNoWait{0};

// Fills one table file in a single transaction, a row per call of `row`.
template <typename Row>
void fill(const QString& file, const db::TableDefinition& definition, int rows, Row row) {
    SqliteConnection connection(file, SqliteConnection::Mode::ReadWrite, kNoWait);
    // One placeholder per field of the definition, so every row that `row` returns must hold
    // exactly that many values.
    QStringList marks;
    for (qsizetype field = 0; field < definition.fields.size(); ++field) {
        marks.append(QStringLiteral("?"));
    }
    // The table is named after the file's base name up to its first dot: "groupdt.db" gives
    // "groupdt", "emdetail" stays "emdetail".
    const QString stem = file.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    // All inserts share one transaction; if a bind or run throws, COMMIT is never reached.
    connection.execute(QStringLiteral("BEGIN"));
    SqliteStatement insert(
        connection,
        QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(stem, marks.join(QLatin1Char(','))));
    for (int index = 0; index < rows; ++index) {
        insert.bind(row(index));
        insert.run();
    }
    connection.execute(QStringLiteral("COMMIT"));
}

QVariantList groupRow(int group) {
    // Group 2 writes 1, 2, 1 and then 3 near the end; group 4 writes 1, 1, 1 and 0; group 3 writes
    // 0, 2, 0 and 0.
    const bool weekly = group % 2 == 0;
    QVariantList row{group,
                     0,
                     0,
                     20,
                     QStringLiteral("2024-04-05"),
                     36000,
                     36000,
                     1,
                     QStringLiteral("2024-04-05"),
                     0};
    // 52 values of -1 fill the columns that follow the first ten.
    for (int sched = 0; sched < 52; ++sched) {
        row.append(-1);
    }
    row << (weekly ? 1 : 0) << (group % 4 == 0 ? 1 : 2) << (group % 3 == 0 ? 0 : 1);
    row << 39 * kHour;
    for (int rate = 2; rate <= 6; ++rate) {
        // 99 * 3600 + 59 * 60 gives 359,940 seconds for each of these five values.
        row << 99 * kHour + 59 * 60;
    }
    row << 2 << 3 << 4 << 5 << 6 << (group % 6 == 2 ? 3 : 0) << -1;
    return row;
}

}  // namespace

int buildExportBenchData(const QString& folder, const ExportBenchData& data) {
    db::Session session;
    const QString employees = db::createTable(session, folder, QStringLiteral("emdetail"),
                                              exporting::employeeDetailTable());
    const QString groups = db::createTable(session, folder, QStringLiteral("groupdt.db"),
                                           exporting::groupDetailTable());
    const QString rates = db::createTable(session, folder, QStringLiteral("dlyrates.db"),
                                          exporting::dailyRatesTable());
    fill(groups, exporting::groupDetailTable(), ExportBenchData::kGroups,
         [](int index) { return groupRow(index + 1); });
    fill(employees, exporting::employeeDetailTable(), data.employees, [](int index) {
        // Index 0 becomes employee 1, works number "E00001", group 1; index 20 is employee 21,
        // again in group 1.
        return QVariantList{index + 1,
                            QStringLiteral("E%1").arg(index + 1, 5, 10, QLatin1Char('0')),
                            index % ExportBenchData::kGroups + 1};
    });
    // Day d of employee e, in date order per employee as clocking programs add them; every
    // tenth day (by a rotating pattern) gets a second, shorter record.
    struct DayRecord {
        int employee;
        int day;
        bool second;
    };
    std::vector<DayRecord> records;
    for (int employee = 1; employee <= data.employees; ++employee) {
        for (int day = 0; day < ExportBenchData::kDays; ++day) {
            records.push_back({employee, day, false});
            // (employee + day) % 10 == 0 holds on three of the 31 days, or on four when employee %
            // 10 == 0 (days 0, 10, 20, 30); with 10,000 employees that adds 31,000 records to
            // 310,000, giving 341,000.
            if ((employee + day) % 10 == 0) {
                records.push_back({employee, day, true});
            }
        }
    }
    fill(rates, exporting::dailyRatesTable(), static_cast<int>(records.size()), [&](int index) {
        const DayRecord& record = records[static_cast<size_t>(index)];
        // For example, employee 1 on a weekday with seed 33 gets Rate1 = 21,600 + 1 * 900 = 22,500
        // and zero in every other column.
        const int seed = record.employee * 31 + record.day;
        const QDate date = data.firstDay.addDays(record.day);
        const bool weekend = date.dayOfWeek() >= 6;
        QVariantList row{record.employee, date.toString(Qt::ISODate)};
        if (record.second) {
            // One hour on Rate1 and zeros elsewhere: twelve values, the same count as the six
            // rates and six absences of the full record.
            row << kHour << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
            return row;
        }
        row << (weekend ? 0 : 6 * kHour + seed % 8 * 900)                  // Rate1
            << (seed % 5 == 0 ? 2 * kHour : 0)                             // Rate2
            << (weekend ? 4 * kHour : 0)                                   // Rate3
            << (seed % 7 == 0 ? kHour : 0) << 0 << 0;                      // Rate4..Rate6
        // Seven hours on the first absence column when the seed is a multiple of 23.
        row << (seed % 23 == 0 ? 7 * kHour : 0) << 0 << 0 << 0 << 0 << 0;  // absences
        return row;
    });
    return static_cast<int>(records.size());
}

}  // namespace quelm::bench
