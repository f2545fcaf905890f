#pragma once

#include "quelm_data/range_read_ahead.h"
#include "quelm_data/ta_table.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace quelm::exporting {

// Seconds per Quelm rate on one day: worked and paid absence together, over every record of
// the date.
using DaySeconds = std::array<qint64, 6>;

// One employee's days over a range, as the daily rates table holds them: only the days that
// have records, so that the cost follows the records and not the length of the range.
class EmployeeDays {
public:
    using Days = std::map<qint32, DaySeconds>;

    EmployeeDays(qint32 employeeRef, qint32 firstDay, qint32 lastDay);

    // Days outside the range are left out. Fails, naming the employee, the day and the rate,
    // when a day's seconds no longer fit 64 bits.
    void add(qint32 dayNumber, const DaySeconds& seconds);
    // The days with records from `first` to `last`, both included, in date order.
    std::pair<Days::const_iterator, Days::const_iterator> between(qint32 first, qint32 last) const;

private:
    qint32 employeeRef_;
    qint32 firstDay_;
    qint32 lastDay_;
    Days days_;
};

// Reads the daily rates table ("dlyrates.db" on its index "EmpRef", keyed on employee
// reference and clocking date): every record of an employee's date counts, Rate1..Rate6 and
// AbsRate1..AbsRate6 added rate by rate. A clocking date may be stored in any form the data
// folder allows (a date, a date with a time, a number of days) and counts for its day. The
// table is searched by key, never scanned.
class DailyRatesReader {
public:
    // One employee's days to be read.
    struct ExpectedRead {
        qint32 employeeRef;
        qint32 firstDay;
        qint32 lastDay;
    };

    explicit DailyRatesReader(data::TTATable& table) : table_(table), readAhead_(table) {}

    // The employees whose days will be read, in the order they will be: on a database server
    // their days are then read ahead, many employees in one query.
    void expect(const std::vector<ExpectedRead>& reads);
    // Opens the table if it is closed; a missing table or field is the database's error. A
    // seconds field that holds no whole number, or a date that is none, fails naming the record
    // and the field.
    EmployeeDays read(qint32 employeeRef, qint32 firstDay, qint32 lastDay);

private:
    struct Columns {
        int clockingDate = 0;
        std::array<int, 6> rates{};
        std::array<int, 6> absences{};
    };

    void findColumns();
    void addRecord(EmployeeDays& days, qint32 employeeRef, const std::vector<QVariant>& stored);
    // The day number of a stored clocking date; the few dates of an export are converted once.
    qint32 dayOf(const QVariant& stored);

    // The stored texts that every date from the first day to the last lies between.
    const std::pair<QVariant, QVariant>& textBounds(qint32 firstDay, qint32 lastDay);

    data::TTATable& table_;
    data::RangeReadAhead readAhead_;
    // The texts of the few ranges an export reads, made once.
    std::map<std::pair<qint32, qint32>, std::pair<QVariant, QVariant>> textBounds_;
    QHash<QString, qint32> storedDays_;
    Columns columns_;
    bool columnsFound_ = false;
};

}  // namespace quelm::exporting
