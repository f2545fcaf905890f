#include "export/daily_rates.h"

#include "common/day_numbers.h"
#include "platform/db/field_value.h"

namespace quelm::exporting {

namespace {

const DaySeconds kNoSeconds{};

}  // namespace

EmployeeDays::EmployeeDays(qint32 firstDay, qint32 lastDay)
    : firstDay_(firstDay),
      days_(lastDay >= firstDay ? static_cast<size_t>(qint64{lastDay} - firstDay + 1) : 0) {}

const DaySeconds& EmployeeDays::day(qint32 dayNumber) const {
    const qint64 offset = qint64{dayNumber} - firstDay_;
    if (offset < 0 || offset >= static_cast<qint64>(days_.size())) {
        return kNoSeconds;
    }
    return days_[static_cast<size_t>(offset)];
}

void EmployeeDays::add(qint32 dayNumber, int rateIndex, qint64 seconds) {
    const qint64 offset = qint64{dayNumber} - firstDay_;
    if (offset >= 0 && offset < static_cast<qint64>(days_.size())) {
        days_[static_cast<size_t>(offset)][static_cast<size_t>(rateIndex)] += seconds;
    }
}

void DailyRatesReader::findColumns() {
    // FieldByName fails for a field the table lacks, naming it.
    columns_.clockingDate = table_.FieldByName(QStringLiteral("ClockingDate")).Index();
    table_.FieldByName(QStringLiteral("EmployeeRef"));
    for (size_t n = 0; n < columns_.rates.size(); ++n) {
        const QString number = QString::number(n + 1);
        columns_.rates[n] = table_.FieldByName(QStringLiteral("Rate") + number).Index();
        columns_.absences[n] = table_.FieldByName(QStringLiteral("AbsRate") + number).Index();
    }
    columnsFound_ = true;
}

qint32 DailyRatesReader::dayOf(const QVariant& stored) {
    const QString text = stored.toString();
    const auto known = storedDays_.constFind(text);
    if (known != storedDays_.constEnd()) {
        return *known;
    }
    const db::Field& field = table_.Fields(columns_.clockingDate);
    const qint32 day = dayNumber(db::toTyped(field.DataType(), stored, field.FieldName()).toDate());
    storedDays_.insert(text, day);
    return day;
}

EmployeeDays DailyRatesReader::read(qint32 employeeRef, qint32 firstDay, qint32 lastDay) {
    if (!table_.Active()) {
        table_.Open();
        columnsFound_ = false;
    }
    if (!columnsFound_) {
        findColumns();
    }
    EmployeeDays days(firstDay, lastDay);
    if (lastDay < firstDay) {
        return days;
    }
    table_.ReadKeyRange({employeeRef}, dateFromDayNumber(firstDay), dateFromDayNumber(lastDay),
                        [&](const std::vector<QVariant>& stored) {
                            const qint32 day =
                                dayOf(stored[static_cast<size_t>(columns_.clockingDate)]);
                            for (size_t rate = 0; rate < columns_.rates.size(); ++rate) {
                                const auto worked = static_cast<size_t>(columns_.rates[rate]);
                                const auto absent = static_cast<size_t>(columns_.absences[rate]);
                                days.add(day, static_cast<int>(rate),
                                         stored[worked].toLongLong() + stored[absent].toLongLong());
                            }
                        });
    return days;
}

}  // namespace quelm::exporting
