#pragma once

#include "quelm_data/ta_table.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <vector>

namespace quelm::exporting {

// Seconds per Quelm rate on one day: worked and paid absence together, over every record of
// the date.
using DaySeconds = std::array<qint64, 6>;

// One employee's days over a range, as the daily rates table holds them.
class EmployeeDays {
public:
    EmployeeDays(qint32 firstDay, qint32 lastDay);

    // Zero seconds for a day outside the range that was read.
    const DaySeconds& day(qint32 dayNumber) const;
    void add(qint32 dayNumber, int rateIndex, qint64 seconds);

private:
    qint32 firstDay_;
    std::vector<DaySeconds> days_;
};

// Reads the daily rates table ("dlyrates.db" on its index "EmpRef", keyed on employee
// reference and clocking date): every record of an employee's date counts, Rate1..Rate6 and
// AbsRate1..AbsRate6 added rate by rate. The table is searched by key, never scanned; all the
// days of one employee's range come in one search.
class DailyRatesReader {
public:
    explicit DailyRatesReader(data::TTATable& table) : table_(table) {}

    // Opens the table if it is closed; a missing table or field is the database's error.
    EmployeeDays read(qint32 employeeRef, qint32 firstDay, qint32 lastDay);

private:
    struct Columns {
        int clockingDate = 0;
        std::array<int, 6> rates{};
        std::array<int, 6> absences{};
    };

    void findColumns();
    // The day number of a stored clocking date; the few dates of an export are converted once.
    qint32 dayOf(const QVariant& stored);

    data::TTATable& table_;
    QHash<QString, qint32> storedDays_;
    Columns columns_;
    bool columnsFound_ = false;
};

}  // namespace quelm::exporting
