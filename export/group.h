#pragma once

#include "export/pay_periods.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

namespace quelm::data {
class TTATable;
}

namespace quelm::exporting {

// One employee group as the group detail table "groupdt.db" describes it: its pay period kind and
// pay year, and the limits of its weekly overtime processing. The creator sets GroupNo and the
// detail table, then calls LoadDetails.
class TGroup {
public:
    // Today's date, for the default CurrentDate; tests give a fixed one.
    using TodayFunction = std::function<QDate()>;

    // All fields zero or empty, the year-info cache invalid.
    explicit TGroup(TodayFunction today = &QDate::currentDate);

    // Reads the record of GroupNo from the detail table, which must be open on its primary index
    // (keyed on GroupNo), moving its current record. A group without a record gets the defaults;
    // a missing field raises the database engine's error to the caller.
    void LoadDetails();
    // The values of a group without a detail record.
    void SetDefaults();
    // The pay year that contains `date`; the result for the last date asked is kept.
    TPayYearInfo GetYearInfo(const QDate& date);

    // Not owned; set by the creator before LoadDetails.
    data::TTATable* DetailTable = nullptr;

    qint32 GroupNo = 0;
    QString GroupName;
    qint32 GroupType = 0;
    qint32 PayPeriodType = 0;
    qint32 PeriodEnd = 0;
    QDate PayStartDate;
    qint32 MaxFlexCredit = 0;
    qint32 MaxFlexDebit = 0;
    qint32 CurrentWeek = 0;
    QDate CurrentDate;
    qint32 NoOfScheds = 0;
    std::array<qint32, 52> Sched{};  // Sched1..Sched52
    bool UseWklyRates = false;
    qint32 WklyRateType = 0;
    bool IncWeekend = false;
    // Entry k: the weekly limit in seconds of Quelm rate k+1.
    std::array<qint32, 6> RateLimits{};
    // Entries 0-4: the 0-based rate each short-week step takes hours from (below 1: no step);
    // entry 5: the 0-based rate counted against the first rate's limit (0: none).
    std::array<qint32, 6> ShortFrom{};
    qint32 AutoGroupNo = 0;

private:
    TodayFunction today_;
    bool yearInfoValid_ = false;
    QDate cachedDate_;
    TPayYearInfo yearInfo_;
};

}  // namespace quelm::exporting
