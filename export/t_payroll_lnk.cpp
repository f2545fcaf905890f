#include "export/t_payroll_lnk.h"

#include "common/checked_save_file.h"
#include "common/day_numbers.h"
#include "common/error.h"
#include "export/employee_query.h"
#include "export/group.h"
#include "export/payroll_export_file.h"
#include "export/progress_view.h"
#include "export/rate_mapping.h"
#include "export/week_blocks.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/ui/message_seam.h"
#include "quelm_data/ta_table.h"

#include <algorithm>

namespace quelm::exporting {

namespace {

const QString kNoEmployees = QStringLiteral("No Employees Found in Selection");
const QString kFileCreated = QStringLiteral("Payroll Export File Created");
const QString kFileFailed = QStringLiteral("Payroll File Creation Exception");

bool isWeekend(qint32 day) {
    return dateFromDayNumber(day).dayOfWeek() >= Qt::Saturday;
}

void addRates(std::array<double, 6>& hours, const RateSeconds& seconds) {
    for (size_t rate = 0; rate < hours.size(); ++rate) {
        hours[rate] += seconds[rate];
    }
}

}  // namespace

TPayrollLnk::TPayrollLnk(PayrollLnkSetup setup)
    : setup_(std::move(setup)),
      dailyRates_(std::make_unique<data::TTATable>(setup_.session, setup_.messages)),
      dailyRatesReader_(*dailyRates_) {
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

void TPayrollLnk::LoadEmployees(const QList<TGroup*>& groups, const TExportRequest& request) {
    FreeEmployees();
    OpenEmployeeQuery(groups);
    db::Query& query = *employeeQuery_;
    employees_.reserve(static_cast<size_t>(query.RecordCount()));
    if (query.IsEmpty()) {
        return;
    }
    db::Field& reference = query.FieldByName(QStringLiteral("EmployeeRef"));
    db::Field& number = query.FieldByName(QStringLiteral("EmployeeNo"));
    db::Field& group = query.FieldByName(QStringLiteral("GroupNo"));
    for (query.First(); !query.Eof(); query.Next()) {
        TEmpListObj employee;
        employee.EmployeeRef = static_cast<qint32>(reference.AsInteger());
        employee.EmployeeNo = exportEmployeeNo(number.AsString());
        employee.GroupNo = static_cast<qint32>(group.AsInteger());
        AddEmployeeHours(employee, groups, request);
        employees_.push_back(std::move(employee));
    }
}

void TPayrollLnk::AddEmployeeHours(TEmpListObj& employee, const QList<TGroup*>& groups,
                                   const TExportRequest& request) {
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const TGroup* group) {
        return group->GroupNo == employee.GroupNo;
    });
    if (found == groups.end()) {
        return;
    }
    TGroup& group = **found;
    const qint32 origin = dayNumber(group.GetYearInfo(request.FromDate).StartDate);
    CalcEmployeeHours(employee, group, dayNumber(request.FromDate), dayNumber(request.ToDate),
                      origin);
}

void TPayrollLnk::CalcEmployeeHours(TEmpListObj& employee, const TGroup& group, qint32 from,
                                    qint32 to, qint32 origin) {
    employee.Hours.fill(0);
    if (!group.UseWklyRates) {
        const EmployeeDays days = dailyRatesReader_.read(employee.EmployeeRef, from, to);
        for (qint32 day = from; day <= to; ++day) {
            const DaySeconds& seconds = days.day(day);
            for (size_t rate = 0; rate < seconds.size(); ++rate) {
                employee.Hours[rate] += static_cast<double>(seconds[rate]);
            }
        }
        return;
    }
    const std::vector<DayRange> blocks = WeekBlocks(from, to, origin);
    qint32 first = blocks.front().first;
    qint32 last = blocks.front().last;
    for (const DayRange& block : blocks) {
        first = std::min(first, block.first);
        last = std::max(last, block.last);
    }
    // All of the employee's blocks come from one search.
    const EmployeeDays days = dailyRatesReader_.read(employee.EmployeeRef, first, last);
    for (const DayRange& block : blocks) {
        const auto [main, weekend] = SumDailyRates(days, group.IncWeekend, block.first, block.last);
        RateSeconds result =
            ApplyWeeklyRates(main, group.RateLimits, group.ShortFrom, group.WklyRateType);
        if (!group.IncWeekend) {
            for (size_t rate = 0; rate < result.size(); ++rate) {
                result[rate] = checkedSeconds(qint64{result[rate]} + weekend[rate]);
            }
        }
        addRates(employee.Hours, result);
    }
}

std::pair<RateSeconds, RateSeconds> TPayrollLnk::SumDailyRates(const EmployeeDays& days,
                                                               bool includeWeekend, qint32 start,
                                                               qint32 end) const {
    RateSeconds main{};
    RateSeconds weekend{};
    for (qint32 day = start; day <= end; ++day) {
        RateSeconds& into = includeWeekend || !isWeekend(day) ? main : weekend;
        const DaySeconds& seconds = days.day(day);
        for (size_t rate = 0; rate < static_cast<size_t>(kRateCount); ++rate) {
            into[rate] = checkedSeconds(into[rate] + seconds[rate]);
        }
    }
    return {main, weekend};
}

bool TPayrollLnk::WriteExportFile() {
    recordsWritten_ = 0;
    writeFailure_.clear();
    ProgressView& view = setup_.view;
    view.showProgress();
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
    const std::array<QString, kRateCount> codes = RateCodes;
    const bool zeroHours = OutputZeroHours;
    for (const TEmpListObj& employee : employees_) {
        const QByteArray records = PayrollExportRecords(employee, codes, zeroHours);
        if (!file.write(records)) {
            throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.failure()));
        }
        recordsWritten_ += static_cast<int>(
            std::count_if(employee.Hours.begin(), employee.Hours.end(),
                          [&](double seconds) { return isExported(seconds, zeroHours); }));
        setup_.view.stepProgress();
    }
    if (!file.commit()) {
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.failure()));
    }
}

void TPayrollLnk::FreeEmployees() {
    employees_.clear();
}

}  // namespace quelm::exporting
