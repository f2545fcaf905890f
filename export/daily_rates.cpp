/*
 * Sums one employee's daily rate records by day, over a range of day numbers. read opens the table
 * and finds the column indexes, then visits the matching records twice: through the read-ahead
 * over text bounds, for dates stored as text, and by stored key over numbers a day either side.
 * addRecord adds each record's RateN and AbsRateN seconds and passes the total to EmployeeDays,
 * which keeps only days in range. Converted dates and text bounds are cached for reuse, and expect
 * hands the planned ranges to the read-ahead before any read.
 */
#include "export/daily_rates.h"

#include "common/day_numbers.h"
#include "common/error.h"
#include "platform/db/engine_error.h"
#include "platform/db/field_value.h"

#include <cmath>

namespace quelm::exporting {

namespace {

// Zero-padded and year first, so comparing these texts orders them as the dates they stand for.
const QString kStoredDate = QStringLiteral("yyyy-MM-dd");
// Sorts after every text a date of the day can be stored as ("2024-01-31", "2024-01-31
// 08:00:00", "2024-01-31T08:00:00.5").
const QString kAfterTheDay = QStringLiteral("~");

QString dayText(qint32 day) {
    return dateFromDayNumber(day).toString(kStoredDate);
}

// A seconds field's value: a blank field holds 0, anything but a whole number is refused.
qint64 storedSeconds(const QVariant& stored, const QString& fieldName) {
    // A null field counts as 0 seconds, so a blank rate adds nothing.
    if (stored.isNull()) {
        return 0;
    }
    if (stored.typeId() == QMetaType::Double) {
        // Beyond these a double holds no 64-bit count.
        constexpr double kLimit = 9.2e18;
        const double value = stored.toDouble();
        // NaN, an infinity or a magnitude above 9.2e18 fails here, naming the field, before any
        // conversion to an integer.
        if (!std::isfinite(value) || std::fabs(value) > kLimit) {
            throw db::EngineError(db::EngineErrorCode::InvalidValue,
                                  QStringLiteral("'%1' is not a valid value for the field %2")
                                      .arg(stored.toString(), fieldName));
        }
    }
    return db::toTyped(db::FieldType::Integer, stored, fieldName).toLongLong();
}

}  // namespace

EmployeeDays::EmployeeDays(qint32 employeeRef, qint32 firstDay, qint32 lastDay)
    : employeeRef_(employeeRef), firstDay_(firstDay), lastDay_(lastDay) {}

void EmployeeDays::add(qint32 dayNumber, const DaySeconds& seconds) {
    // The numeric read reaches one day beyond each end, and those records are dropped here: for
    // days 100 to 106, a record on day 99 is ignored.
    if (dayNumber < firstDay_ || dayNumber > lastDay_) {
        return;
    }
    // A day seen for the first time is created with every rate at zero.
    DaySeconds& day = days_[dayNumber];
    for (size_t rate = 0; rate < day.size(); ++rate) {
        // A checked addition per rate; the message gives the rate counted from 1.
        if (__builtin_add_overflow(day[rate], seconds[rate], &day[rate])) {
            throw Error(
                QStringLiteral("Employee reference %1: the seconds of Quelm rate %2 on "
                               "%3 add up beyond what can be counted.")
                    .arg(employeeRef_)
                    .arg(rate + 1)
                    .arg(dateFromDayNumber(dayNumber).toString(QStringLiteral("dd/MM/yyyy"))));
        }
    }
}

std::pair<EmployeeDays::Days::const_iterator, EmployeeDays::Days::const_iterator>
EmployeeDays::between(qint32 first, qint32 last) const {
    // An empty range returns an empty pair, because lower_bound(first) could otherwise lie past
    // upper_bound(last) and make an invalid iterator range.
    if (last < first) {
        return {days_.end(), days_.end()};
    }
    // Both ends included: lower_bound starts at `first`, and upper_bound stops just after `last`.
    return {days_.lower_bound(first), days_.upper_bound(last)};
}

void DailyRatesReader::findColumns() {
    // FieldByName fails for a field the table lacks, naming it.
    columns_.clockingDate = table_.FieldByName(QStringLiteral("ClockingDate")).Index();
    // Looked up only so that a table without EmployeeRef fails here; its index is not kept.
    table_.FieldByName(QStringLiteral("EmployeeRef"));
    for (size_t n = 0; n < columns_.rates.size(); ++n) {
        const QString number = QString::number(n + 1);
        // n runs from 0 to 5, giving Rate1..Rate6 and AbsRate1..AbsRate6.
        columns_.rates[n] = table_.FieldByName(QStringLiteral("Rate") + number).Index();
        columns_.absences[n] = table_.FieldByName(QStringLiteral("AbsRate") + number).Index();
    }
    columnsFound_ = true;
}

qint32 DailyRatesReader::dayOf(const QVariant& stored) {
    const QString text = stored.toString();
    // Keyed on the stored text, so each distinct text is converted once.
    const auto known = storedDays_.constFind(text);
    if (known != storedDays_.constEnd()) {
        return *known;
    }
    const db::Field& field = table_.Fields(columns_.clockingDate);
    // Converted through the field's declared type, so a text, a timestamp or a number each reaches
    // its date.
    const qint32 day = dayNumber(db::toTyped(field.DataType(), stored, field.FieldName()).toDate());
    storedDays_.insert(text, day);
    return day;
}

void DailyRatesReader::addRecord(EmployeeDays& days, qint32 employeeRef,
                                 const std::vector<QVariant>& stored) {
    // Taken before the try so that the catch can quote the date.
    const QVariant& date = stored[static_cast<size_t>(columns_.clockingDate)];
    try {
        DaySeconds seconds{};
        for (size_t rate = 0; rate < seconds.size(); ++rate) {
            // A rate's worked and absence columns are both added into the same slot.
            for (const int column : {columns_.rates[rate], columns_.absences[rate]}) {
                const qint64 value = storedSeconds(stored[static_cast<size_t>(column)],
                                                   table_.Fields(column).FieldName());
                if (__builtin_add_overflow(seconds[rate], value, &seconds[rate])) {
                    throw db::EngineError(db::EngineErrorCode::InvalidValue,
                                          QStringLiteral("Rate%1 and AbsRate%1 add up beyond "
                                                         "what can be counted")
                                              .arg(rate + 1));
                }
            }
        }
        days.add(dayOf(date), seconds);
    } catch (const db::EngineError& error) {
        // Only EngineError is reworded here, with table, employee and date; an Error from days.add
        // passes unchanged.
        throw Error(QStringLiteral("%1: the record of employee reference %2 dated '%3' cannot be "
                                   "read: %4")
                        .arg(table_.TableName())
                        .arg(employeeRef)
                        .arg(date.toString(), error.text()));
    }
}

const std::pair<QVariant, QVariant>& DailyRatesReader::textBounds(qint32 firstDay, qint32 lastDay) {
    // The returned reference stays valid, because std::map nodes never move when others are added.
    const auto known = textBounds_.find({firstDay, lastDay});
    if (known != textBounds_.end()) {
        return known->second;
    }
    return textBounds_
        .emplace(std::pair{firstDay, lastDay},
                 std::pair<QVariant, QVariant>{dayText(firstDay), dayText(lastDay) + kAfterTheDay})
        .first->second;
}

void DailyRatesReader::expect(const std::vector<ExpectedRead>& reads) {
    std::vector<data::RangeReadAhead::KeyRange> ranges;
    ranges.reserve(reads.size());
    for (const ExpectedRead& read : reads) {
        // Empty ranges are not sent, which matches read returning early for them.
        if (read.lastDay >= read.firstDay) {
            const auto& [low, high] = textBounds(read.firstDay, read.lastDay);
            ranges.push_back({read.employeeRef, low, high});
        }
    }
    readAhead_.expect(std::move(ranges));
}

EmployeeDays DailyRatesReader::read(qint32 employeeRef, qint32 firstDay, qint32 lastDay) {
    if (!table_.Active()) {
        table_.Open();
        // After an open, the column indexes are looked up again for the table as it is now open.
        columnsFound_ = false;
    }
    if (!columnsFound_) {
        findColumns();
    }
    EmployeeDays days(employeeRef, firstDay, lastDay);
    // An empty range returns no days without touching the table.
    if (lastDay < firstDay) {
        return days;
    }
    const auto visit = [&](const std::vector<QVariant>& stored) {
        addRecord(days, employeeRef, stored);
    };
    // Dates stored as text, with or without a time; then dates stored as numbers of days, whose
    // fraction is the time. The numbers read reach a day either side (before day 0 a day's
    // times lie below its number); each record then counts for its own day.
    const auto& [low, high] = textBounds(firstDay, lastDay);
    readAhead_.read(employeeRef, low, high, visit);
    // For days 100 to 106 this reads stored numbers 99 to 107; add then keeps only 100 to 106.
    table_.ReadStoredKeyRange({employeeRef}, static_cast<double>(firstDay) - 1,
                              static_cast<double>(lastDay) + 1, visit);
    return days;
}

}  // namespace quelm::exporting
