/*
 * Runs a payroll export in three steps. First it loads the employees of the chosen groups. Then it
 * sums each one's daily-rate seconds over the requested days into six rate totals. Last it writes
 * those totals to the payroll export file. LoadEmployees opens an employee query in rowid order
 * and tells the daily-rates reader every range it will be asked for; then it fills employees_ one
 * row at a time. Groups paid by weekly rates have their days split into week blocks, counted from
 * the group's pay year start.
 */
#include "export/t_payroll_lnk.h"

#include "common/checked_save_file.h"
#include "common/day_numbers.h"
#include "common/error.h"
#include "export/employee_query.h"
#include "export/group.h"
#include "export/hours_text.h"
#include "export/payroll_export_file.h"
#include "export/progress_view.h"
#include "export/rate_mapping.h"
#include "export/week_blocks.h"
#include "platform/db/engine_error.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/ui/message_seam.h"
#include "quelm_data/ta_table.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace quelm::exporting {

namespace {

const QString kNoEmployees = QStringLiteral("No Employees Found in Selection");
const QString kFileCreated = QStringLiteral("Payroll Export File Created");
const QString kFileFailed = QStringLiteral("Payroll File Creation Exception");

// Qt numbers Saturday 6 and Sunday 7, so only those two days count.
bool isWeekend(qint32 day) {
    return dateFromDayNumber(day).dayOfWeek() >= Qt::Saturday;
}

void addRates(std::array<double, 6>& hours, const RateSeconds& seconds) {
    for (size_t rate = 0; rate < hours.size(); ++rate) {
        hours[rate] += seconds[rate];
    }
}

// From the first day of a plan's blocks to the last.
DayRange spanOf(const WeekBlockPlan& plan) {
    // Both callers pass only a plan whose empty() is false. The span runs over the partial blocks,
    // plus the whole-week block when there is at least one whole week.
    std::vector<DayRange> spans = plan.partial;
    if (plan.wholeWeeks() > 0) {
        spans.push_back(plan.whole);
    }
    DayRange span = spans.front();
    for (const DayRange& block : spans) {
        span.first = std::min(span.first, block.first);
        span.last = std::max(span.last, block.last);
    }
    return span;
}

TGroup* groupOf(const QList<TGroup*>& groups, qint32 groupNo) {
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&](const TGroup* group) { return group->GroupNo == groupNo; });
    return found == groups.end() ? nullptr : *found;
}

// Week blocks are counted from this day: the day number of the start of the group's pay year that
// holds the request's first day.
qint32 yearOrigin(TGroup& group, const TExportRequest& request) {
    return dayNumber(group.GetYearInfo(request.FromDate).StartDate);
}

// The days of daily rates CalcEmployeeHours reads for an employee of the group; none when it
// reads none.
std::optional<DayRange> daysRead(const TGroup& group, qint32 from, qint32 to, qint32 origin) {
    // Must match the ranges that CalcEmployeeHours and addWeeklyHours read: the request's days for
    // daily rates, the plan's span for weekly ones.
    if (!group.UseWklyRates) {
        return DayRange{from, to};
    }
    const WeekBlockPlan plan = WeekBlocks(from, to, origin);
    if (plan.empty()) {
        return std::nullopt;
    }
    return spanOf(plan);
}

}  // namespace

TPayrollLnk::TPayrollLnk(PayrollLnkSetup setup)
    : setup_(std::move(setup)),
      dailyRates_(std::make_unique<data::TTATable>(setup_.session, setup_.messages)),
      dailyRatesReader_(*dailyRates_) {
    // dailyRatesReader_ reads through this table, opened read-only on the EmpRef index of
    // dlyrates.db in the data folder.
    dailyRates_->SetDatabaseName(setup_.dataFolder);
    dailyRates_->SetTableName(QStringLiteral("dlyrates.db"));
    dailyRates_->SetIndexName(QStringLiteral("EmpRef"));
    dailyRates_->SetReadOnly(true);
}

TPayrollLnk::~TPayrollLnk() {
    FreeEmployees();
}

QString TPayrollLnk::exportFilePath() const {
    return PayrollExportFilePath(setup_.outputDirectory, setup_.companyId);
}

// The wait window is closed whether loading succeeds or throws. The result is false only when
// WriteExportFile has created the file. No employees, unwritable employee numbers and a failed
// write each show a message and give true.
bool TPayrollLnk::Execute(const QList<TGroup*>& groups, const TExportRequest& request) {
    setup_.view.showWait(QLatin1String(kLoadingDataMessage));
    try {
        LoadEmployees(groups, request);
    } catch (...) {
        setup_.view.closeWait();
        throw;
    }
    setup_.view.closeWait();
    if (employees_.empty()) {
        setup_.messages.information(kNoEmployees);
        return true;
    }
    // Employee numbers are checked for the whole run before the file is opened, so such a run
    // writes nothing.
    const QString unwritable = UnwritableEmployeeNumbers(employees_);
    if (!unwritable.isEmpty()) {
        setup_.messages.error(unwritable);
        return true;
    }
    return WriteExportFile();
}

void TPayrollLnk::OpenEmployeeQuery(const QList<TGroup*>& groups) {
    QList<qint32> numbers;
    for (const TGroup* group : groups) {
        numbers.append(group->GroupNo);
    }
    employeeQuery_ = std::make_unique<db::Query>(setup_.session);
    employeeQuery_->SetDatabaseName(setup_.dataFolder);
    // Without an order the rows would come as SQLite finds them; the database's natural order
    // is the order the employees were added in.
    employeeQuery_->SetSQL(EmployeeQueryText(numbers) + QStringLiteral(" order by rowid"));
    employeeQuery_->Open();
}

// A first pass over the employee query. For each employee of a listed group it collects the day
// range its hours will read, then hands all the ranges to the reader at once.
void TPayrollLnk::expectDailyRates(const QList<TGroup*>& groups, const TExportRequest& request) {
    db::Query& query = *employeeQuery_;
    db::Field& reference = query.FieldByName(QStringLiteral("EmployeeRef"));
    db::Field& groupNo = query.FieldByName(QStringLiteral("GroupNo"));
    const qint32 from = dayNumber(request.FromDate);
    const qint32 to = dayNumber(request.ToDate);
    std::vector<DailyRatesReader::ExpectedRead> reads;
    reads.reserve(static_cast<size_t>(query.RecordCount()));
    try {
        for (query.First(); !query.Eof(); query.Next()) {
            const qint32 employeeRef = EmployeeReference(reference, query.RecNo());
            // Rows whose group is not in the export list expect no read, and AddEmployeeHours
            // skips them too.
            TGroup* group = groupOf(groups, static_cast<qint32>(groupNo.AsInteger()));
            if (group == nullptr) {
                continue;
            }
            if (const auto days = daysRead(*group, from, to, yearOrigin(*group, request))) {
                reads.push_back({employeeRef, days->first, days->last});
            }
        }
    } catch (const Error&) {
        // The employees up to a row that stops the export are expected; the loading meets the
        // same failure at that row, in its turn.
    } catch (const db::EngineError&) {  // a group number that is none, likewise
    }
    dailyRatesReader_.expect(reads);
}

void TPayrollLnk::LoadEmployees(const QList<TGroup*>& groups, const TExportRequest& request) {
    // Cleared first so that a second load does not keep the last run's employees.
    FreeEmployees();
    OpenEmployeeQuery(groups);
    db::Query& query = *employeeQuery_;
    employees_.reserve(static_cast<size_t>(query.RecordCount()));
    // With no rows the reader gets no expectations and employees_ stays empty, which Execute
    // reports as no employees.
    if (query.IsEmpty()) {
        return;
    }
    expectDailyRates(groups, request);
    db::Field& reference = query.FieldByName(QStringLiteral("EmployeeRef"));
    db::Field& number = query.FieldByName(QStringLiteral("EmployeeNo"));
    db::Field& group = query.FieldByName(QStringLiteral("GroupNo"));
    QHash<qint32, QString> numbersByReference;
    for (query.First(); !query.Eof(); query.Next()) {
        TEmpListObj employee;
        employee.EmployeeRef = EmployeeReference(reference, query.RecNo());
        employee.EmployeeNo = exportEmployeeNo(number.AsString());
        employee.GroupNo = static_cast<qint32>(group.AsInteger());
        // Two rows with one EmployeeRef would read the same daily rates. The Error names both
        // employee numbers and stops the load before any file is written.
        const auto known = numbersByReference.constFind(employee.EmployeeRef);
        if (known != numbersByReference.constEnd()) {
            throw Error(QStringLiteral("emdetail: employees '%1' and '%2' have the same "
                                       "EmployeeRef %3, so each would be paid the other's hours "
                                       "too. Correct it in Quelm and export again.")
                            .arg(*known, employee.EmployeeNo)
                            .arg(employee.EmployeeRef));
        }
        numbersByReference.insert(employee.EmployeeRef, employee.EmployeeNo);
        // Hours are summed and their records tested row by row, so the first failing employee
        // stops the load.
        AddEmployeeHours(employee, groups, request);
        checkTotals(employee);
        employees_.push_back(std::move(employee));
    }
}

void TPayrollLnk::checkTotals(const TEmpListObj& employee) const {
    // Passes each record the file would get under the current mapping through HoursText. A total
    // it refuses becomes an Error naming the employee and the rate code, raised while loading
    // rather than while writing.
    for (const ExportRecord& record : EmployeeRecords(employee, RateCodes, OutputZeroHours)) {
        try {
            HoursText(record.seconds);
        } catch (const Error& error) {
            throw Error(QStringLiteral("Employee '%1' (reference %2), payroll rate code '%3': %4")
                            .arg(employee.EmployeeNo)
                            .arg(employee.EmployeeRef)
                            .arg(record.code, error.text()));
        }
    }
}

void TPayrollLnk::AddEmployeeHours(TEmpListObj& employee, const QList<TGroup*>& groups,
                                   const TExportRequest& request) {
    TGroup* group = groupOf(groups, employee.GroupNo);
    // An employee whose group is not among the export's keeps the zero hours it was built with.
    if (group == nullptr) {
        return;
    }
    CalcEmployeeHours(employee, *group, dayNumber(request.FromDate), dayNumber(request.ToDate),
                      yearOrigin(*group, request));
}

void TPayrollLnk::CalcEmployeeHours(TEmpListObj& employee, const TGroup& group, qint32 from,
                                    qint32 to, qint32 origin) {
    // For daily-rate groups, the request's days are summed per rate in qint64, with each addition
    // checked for overflow, and only then turned into double. For example, two days of 30000 and
    // 28800 seconds at rate 1 give 58800.
    employee.Hours.fill(0);
    if (!group.UseWklyRates) {
        const EmployeeDays days = dailyRatesReader_.read(employee.EmployeeRef, from, to);
        std::array<qint64, kRateCount> totals{};
        const auto [begin, end] = days.between(from, to);
        for (auto day = begin; day != end; ++day) {
            for (size_t rate = 0; rate < totals.size(); ++rate) {
                if (__builtin_add_overflow(totals[rate], day->second[rate], &totals[rate])) {
                    throw Error(QStringLiteral("Employee '%1' (reference %2): the seconds of Quelm "
                                               "rate %3 add up beyond what can be counted.")
                                    .arg(employee.EmployeeNo)
                                    .arg(employee.EmployeeRef)
                                    .arg(rate + 1));
                }
            }
        }
        std::transform(totals.begin(), totals.end(), employee.Hours.begin(),
                       [](qint64 seconds) { return static_cast<double>(seconds); });
        return;
    }
    // For weekly groups, the days from `from` to `to` are split into blocks counted from the
    // pay-year origin.
    const WeekBlockPlan plan = WeekBlocks(from, to, origin);
    // From the first day of a week to the day before holds no week: no hours.
    if (!plan.empty()) {
        addWeeklyHours(employee, group, plan);
    }
}

void TPayrollLnk::addWeeklyHours(TEmpListObj& employee, const TGroup& group,
                                 const WeekBlockPlan& plan) {
    // All of the employee's blocks come from one search.
    const DayRange span = spanOf(plan);
    const EmployeeDays days = dailyRatesReader_.read(employee.EmployeeRef, span.first, span.last);
    // Each block's seconds go through the group's weekly rates. When weekends are excluded, their
    // seconds are added afterwards, untouched by the rates.
    const auto addBlock = [&](qint32 start, qint32 end) {
        const auto [main, weekend] = SumDailyRates(days, group.IncWeekend, start, end);
        RateSeconds result =
            ApplyWeeklyRates(main, group.RateLimits, group.ShortFrom, group.WklyRateType);
        if (!group.IncWeekend) {
            for (size_t rate = 0; rate < result.size(); ++rate) {
                result[rate] = checkedSeconds(qint64{result[rate]} + weekend[rate]);
            }
        }
        addRates(employee.Hours, result);
    };
    for (const DayRange& block : plan.partial) {
        addBlock(block.first, block.last);
    }
    // The whole weeks that hold records one by one; every other one gives what an empty week
    // gives, so that a range of centuries costs what its records cost.
    qint64 weeksWithRecords = 0;
    auto [day, end] = days.between(plan.whole.first, plan.whole.last);
    while (day != end) {
        // The week that holds a record: with whole.first 100 and a record on day 117, (117 - 100)
        // / 7 * 7 = 14, giving the block 114 to 120. The 64-bit difference keeps the subtraction
        // from overflowing.
        const auto weekStart =
            static_cast<qint32>(plan.whole.first + (qint64{day->first} - plan.whole.first) / 7 * 7);
        addBlock(weekStart, weekStart + 6);
        ++weeksWithRecords;
        // Skips the rest of that week's records, so each week is summed once.
        while (day != end && day->first <= weekStart + 6) {
            ++day;
        }
    }
    // For example, 52 whole weeks with records in 3 leave 49. Each of those gets what
    // ApplyWeeklyRates gives for a week with no seconds.
    const qint64 emptyWeeks = plan.wholeWeeks() - weeksWithRecords;
    if (emptyWeeks > 0) {
        const RateSeconds empty =
            ApplyWeeklyRates(RateSeconds{}, group.RateLimits, group.ShortFrom, group.WklyRateType);
        for (size_t rate = 0; rate < empty.size(); ++rate) {
            employee.Hours[rate] +=
                static_cast<double>(empty[rate]) * static_cast<double>(emptyWeeks);
        }
    }
}

std::pair<RateSeconds, RateSeconds> TPayrollLnk::SumDailyRates(const EmployeeDays& days,
                                                               bool includeWeekend, qint32 start,
                                                               qint32 end) const {
    RateSeconds main{};
    RateSeconds weekend{};
    const auto [begin, stop] = days.between(start, end);
    for (auto day = begin; day != stop; ++day) {
        // Weekend days go to the second sum only when includeWeekend is false. Each day's seconds
        // and the running total pass through checkedSeconds.
        RateSeconds& into = includeWeekend || !isWeekend(day->first) ? main : weekend;
        for (size_t rate = 0; rate < static_cast<size_t>(kRateCount); ++rate) {
            into[rate] = checkedSeconds(qint64{into[rate]} + checkedSeconds(day->second[rate]));
        }
    }
    return {main, weekend};
}

bool TPayrollLnk::WriteExportFile() {
    // The counters are reset so that a failed or repeated write does not show a previous run's
    // results.
    recordsWritten_ = 0;
    writeFailure_.clear();
    ProgressView& view = setup_.view;
    view.showProgress();
    // One progress step per employee, as writeRecords steps once after each one.
    view.setProgressMaximum(static_cast<int>(employees_.size()));
    view.setProgressTitle(QLatin1String(kExportProgressTitle));
    try {
        writeRecords(exportFilePath());
    } catch (const Error& error) {
        view.closeProgress();
        writeFailure_ = error.text();
        recordsWritten_ = 0;
        setup_.messages.error(kFileFailed);
        return true;
    }
    view.closeProgress();
    setup_.messages.information(kFileCreated);
    return false;
}

void TPayrollLnk::writeRecords(const QString& path) {
    CheckedSaveFile file(path);
    if (!file.open()) {
        throw Error(QStringLiteral("Cannot create %1: %2").arg(path, file.failure()));
    }
    // The mapping is copied once, so that every record of this file uses the same codes and
    // zero-hours switch.
    const std::array<QString, kRateCount> codes = RateCodes;
    const bool zeroHours = OutputZeroHours;
    for (const TEmpListObj& employee : employees_) {
        const QByteArray records = PayrollExportRecords(employee, codes, zeroHours);
        if (!file.write(records)) {
            throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.failure()));
        }
        // The count is of records, not employees: it adds as many as EmployeeRecords gives for
        // this employee.
        recordsWritten_ += static_cast<int>(EmployeeRecords(employee, codes, zeroHours).size());
        setup_.view.stepProgress();
    }
    // A failed commit is an Error like a failed write, so WriteExportFile reports it the same way.
    if (!file.commit()) {
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.failure()));
    }
}

void TPayrollLnk::FreeEmployees() {
    employees_.clear();
}

}  // namespace quelm::exporting
