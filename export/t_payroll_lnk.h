#pragma once

#include "export/daily_rates.h"
#include "export/export_request.h"
#include "export/t_emp_list_obj.h"
#include "export/week_blocks.h"
#include "export/weekly_rates.h"

#include <QChar>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace quelm {
class MessageSeam;
}

namespace quelm::db {
class Query;
class Session;
}  // namespace quelm::db

namespace quelm::data {
class TTATable;
}

namespace quelm::exporting {

class ProgressView;
class TGroup;

// What the engine works with: the session its tables open in, the seam its boxes go to, the
// wait and progress windows it shows while it works, and where the data is read from and the
// file written to.
struct PayrollLnkSetup {
    db::Session& session;
    MessageSeam& messages;
    ProgressView& view;
    QString dataFolder;
    QChar companyId;
    QString outputDirectory;
};

// The export engine: the selected groups' employees, each one's seconds per Quelm rate over the
// request's dates (straight per day, or through the group's weekly limits), and the payroll
// export file. One engine per export.
class TPayrollLnk {
public:
    explicit TPayrollLnk(PayrollLnkSetup setup);
    ~TPayrollLnk();
    TPayrollLnk(const TPayrollLnk&) = delete;
    TPayrollLnk& operator=(const TPayrollLnk&) = delete;

    // True when the run failed: no employee in the groups, an employee number the file cannot
    // carry, or the file could not be written (all already told to the user). Database
    // failures, damaged employee rows, a group's impossible short-week rate and totals the file
    // cannot hold are thrown to the caller's guard; nothing is written then.
    bool Execute(const QList<TGroup*>& groups, const TExportRequest& request);

    // The employees of the run in query order, with their seconds.
    const std::vector<TEmpListObj>& employees() const { return employees_; }
    // The file written, or to be written.
    QString exportFilePath() const;
    int recordsWritten() const { return recordsWritten_; }
    // Why the file could not be written, beyond what the user was told; empty otherwise.
    const QString& writeFailure() const { return writeFailure_; }

    void LoadEmployees(const QList<TGroup*>& groups, const TExportRequest& request);
    void CalcEmployeeHours(TEmpListObj& employee, const TGroup& group, qint32 from, qint32 to,
                           qint32 origin);
    // A block's totals per rate, counting the weekend apart unless it is included.
    std::pair<RateSeconds, RateSeconds> SumDailyRates(const EmployeeDays& days, bool includeWeekend,
                                                      qint32 start, qint32 end) const;
    bool WriteExportFile();
    void FreeEmployees();

private:
    void OpenEmployeeQuery(const QList<TGroup*>& groups);
    // Tells the daily rates reader whose days the loading will read, in its order.
    void expectDailyRates(const QList<TGroup*>& groups, const TExportRequest& request);
    void AddEmployeeHours(TEmpListObj& employee, const QList<TGroup*>& groups,
                          const TExportRequest& request);
    // The hours of a non-empty plan of week blocks, each put through the group's limits.
    void addWeeklyHours(TEmpListObj& employee, const TGroup& group, const WeekBlockPlan& plan);
    // Fails, naming the employee and the code, when a record's total is more than the file's
    // hours field can hold.
    void checkTotals(const TEmpListObj& employee) const;
    void writeRecords(const QString& path);

    PayrollLnkSetup setup_;
    std::vector<TEmpListObj> employees_;
    std::unique_ptr<db::Query> employeeQuery_;
    std::unique_ptr<data::TTATable> dailyRates_;
    DailyRatesReader dailyRatesReader_;
    int recordsWritten_ = 0;
    QString writeFailure_;
};

}  // namespace quelm::exporting
