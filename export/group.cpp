/*
 * Loads one group's pay settings from the group detail table and works out its pay year.
 * LoadDetails needs DetailTable open and GroupNo set. It looks the row up by group number and
 * copies each field with range checks, or falls back to SetDefaults when no row matches.
 * GetYearInfo derives the year's start and period count from PayPeriodType, PeriodEnd and
 * PayStartDate, and caches the result for the last date asked.
 */
#include "export/group.h"

#include "common/day_numbers.h"
#include "common/error.h"
#include "platform/db/field.h"
#include "quelm_data/ta_table.h"

#include <limits>

namespace quelm::exporting {

namespace {

constexpr qint32 kDefaultPeriodEnd = 20;
constexpr qint32 kDefaultMaxFlex = 36000;
constexpr qint32 kDefaultRateLimit = 359940;  // 99 hours 59 minutes

// The value is read as 64 bits and checked before narrowing, so an out-of-range value such as
// 3000000000 throws an Error naming the field instead of wrapping.
qint32 integerField(data::TTATable& table, const QString& name) {
    const qint64 value = table.FieldByName(name).AsInteger();
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        throw Error(
            QStringLiteral("Field %1 of group detail table holds %2, beyond a 32-bit number")
                .arg(name)
                .arg(value));
    }
    return static_cast<qint32>(value);
}

// A field without a date (NULL or empty) is the date system's day 0, as an empty date field
// reads there.
QDate dateField(data::TTATable& table, const QString& name) {
    const QDate value = table.FieldByName(name).AsDate();
    return value.isValid() ? value : dayZero();
}

// A pay year start after 31 December 9999, which the pay periods cannot count with and no message
// could show as a date, fails naming its day number.
void checkPayStartDate(qint32 groupNo, const QDate& start) {
    if (start.year() > 9999) {
        throw Error(QStringLiteral("Group %1: PayStartDate holds day %2 (counted from 30/12/1899), "
                                   "which is after 31 December 9999")
                        .arg(groupNo)
                        .arg(dayZero().daysTo(start)));
    }
}

QString numbered(const char* stem, int number) {
    return QLatin1String(stem) + QString::number(number);
}

}  // namespace

TGroup::TGroup(TodayFunction today) : today_(std::move(today)) {}

void TGroup::LoadDetails() {
    // The cache is cleared first, so a reload, even one that throws partway, never lets
    // GetYearInfo answer from the old settings.
    yearInfoValid_ = false;
    cachedDate_ = dateFromDayNumber(-1);
    if (DetailTable == nullptr) {
        throw Error(QStringLiteral("Group %1: the group detail table is not open").arg(GroupNo));
    }
    data::TTATable& table = *DetailTable;
    if (!table.FindKey({GroupNo})) {
        SetDefaults();
    } else {
        GroupType = integerField(table, QStringLiteral("GroupType"));
        PayPeriodType = integerField(table, QStringLiteral("PayPeriodType"));
        PeriodEnd = integerField(table, QStringLiteral("PeriodEnd"));
        PayStartDate = dateField(table, QStringLiteral("PayStartDate"));
        checkPayStartDate(GroupNo, PayStartDate);
        MaxFlexCredit = integerField(table, QStringLiteral("MaxFlexCredit"));
        MaxFlexDebit = integerField(table, QStringLiteral("MaxFlexDebit"));
        CurrentWeek = integerField(table, QStringLiteral("CurrentWeek"));
        CurrentDate = dateField(table, QStringLiteral("CurrentDate"));
        NoOfScheds = integerField(table, QStringLiteral("NoOfScheds"));
        for (int i = 0; i < static_cast<int>(Sched.size()); ++i) {
            Sched[static_cast<std::size_t>(i)] = integerField(table, numbered("Sched", i + 1));
        }
        UseWklyRates = data::FieldAsBoolean(table.FieldByName(QStringLiteral("UseWklyRates")));
        WklyRateType = integerField(table, QStringLiteral("WklyRateType"));
        IncWeekend = data::FieldAsBoolean(table.FieldByName(QStringLiteral("IncWeekend")));
        for (int i = 0; i < static_cast<int>(RateLimits.size()); ++i) {
            RateLimits[static_cast<std::size_t>(i)] = integerField(table, numbered("Rate", i + 1));
        }
        // The five Short values are kept one lower than stored, so a table value of 1 becomes 0.
        // The sixth slot takes AdjWot instead, kept only when it is between 0 and 5 and set to 0
        // otherwise.
        for (int i = 0; i < 5; ++i) {
            ShortFrom[static_cast<std::size_t>(i)] =
                integerField(table, numbered("Short", i + 1)) - 1;
        }
        const qint32 adjustRate = integerField(table, QStringLiteral("AdjWot"));
        ShortFrom[5] = (adjustRate < 0 || adjustRate > 5) ? 0 : adjustRate;
        AutoGroupNo = integerField(table, QStringLiteral("AutoGroupNo"));
    }
    // A start on or before day 0, whether read from the table or defaulted, is raised to day 0.
    if (dayNumber(PayStartDate) <= 0) {
        PayStartDate = dayZero();
    }
}

void TGroup::SetDefaults() {
    GroupName.clear();
    GroupType = 0;
    PayPeriodType = PayPeriodKind::Weekly;
    PeriodEnd = kDefaultPeriodEnd;
    PayStartDate = dayZero();
    MaxFlexCredit = kDefaultMaxFlex;
    MaxFlexDebit = kDefaultMaxFlex;
    CurrentWeek = 1;
    const QDate today = today_();
    // This steps back to the Monday of the current ISO week. A Thursday (weekday 4) moves 1 - 4 =
    // -3 days.
    CurrentDate = today.addDays(1 - IsoWeekday(today));
    NoOfScheds = 0;
    Sched.fill(-1);
    UseWklyRates = false;
    WklyRateType = 1;
    IncWeekend = false;
    RateLimits.fill(kDefaultRateLimit);
    // These match what LoadDetails would produce from Short fields holding 2 to 6 and an AdjWot of
    // 0.
    ShortFrom = {1, 2, 3, 4, 5, 0};
    AutoGroupNo = -1;
}

TPayYearInfo TGroup::GetYearInfo(const QDate& date) {
    // A call with the same date returns the cached result. Any other date recomputes it and
    // replaces the cache.
    if (yearInfoValid_ && date == cachedDate_) {
        return yearInfo_;
    }
    TPayYearInfo info;
    info.StartDate = PayYearStart(PayPeriodType, PeriodEnd, date, PayStartDate);
    info.PeriodCount = 52;
    if (PayPeriodType == PayPeriodKind::Weekly) {
        // The 365th day still in this pay year makes it 371 days long.
        const QDate lastPossibleDay = DateOfDayNumber(DayNumberOfDate(info.StartDate) + 364);
        if (PayYearStart(PayPeriodKind::Weekly, PeriodEnd, lastPossibleDay, PayStartDate) ==
            info.StartDate) {
            info.PeriodCount = 53;
        }
    }
    yearInfo_ = info;
    cachedDate_ = date;
    yearInfoValid_ = true;
    return info;
}

}  // namespace quelm::exporting
