// Exports one month of 10,000 employees in 20 groups through the export engine, and computes the
// same daily totals with one raw SQLite aggregate over the same rows; prints both times, their
// ratio and the peak memory. The employees of groups without weekly rates must come out of both
// with the same totals. Then exports the same employees over the widest range the options
// accept, 01/01/0001 to 31/12/9999, whose cost should follow the records as the month's does:
// the employees without weekly rates must come out with the month's totals again.

#include "bench/export_bench_data.h"
#include "common/day_numbers.h"
#include "common/error.h"
#include "export/group.h"
#include "export/progress_view.h"
#include "export/rate_mapping.h"
#include "export/t_payroll_lnk.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_statement.h"
#include "platform/ui/console_message_seam.h"
#include "quelm_data/ta_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace quelm;
using exporting::TGroup;

constexpr int kRounds = 3;

class SilentProgressView : public exporting::ProgressView {
public:
    void showWait(const QString&) override {}
    void closeWait() override {}
    void showProgress() override {}
    void setProgressTitle(const QString&) override {}
    void setProgressMaximum(int) override {}
    void stepProgress() override {}
    void closeProgress() override {}
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::unique_ptr<TGroup>> loadGroups(db::Session& session, MessageSeam& messages,
                                                const QString& folder) {
    data::TTATable details(session, messages);
    details.SetDatabaseName(folder);
    details.SetTableName(QStringLiteral("groupdt.db"));
    details.SetReadOnly(true);
    details.Open();
    std::vector<std::unique_ptr<TGroup>> groups;
    for (details.First(); !details.Eof(); details.Next()) {
        auto group = std::make_unique<TGroup>();
        group->DetailTable = &details;
        group->GroupNo =
            static_cast<qint32>(details.FieldByName(QStringLiteral("GroupNo")).AsInteger());
        group->LoadDetails();
        group->DetailTable = nullptr;
        groups.push_back(std::move(group));
    }
    return groups;
}

using Totals = std::map<qint32, std::array<double, 6>>;

// The raw aggregate: each employee's seconds per rate and day, summed by SQLite.
double rawAggregate(const QString& folder, const QDate& from, const QDate& to,
                    Totals& perEmployee) {
    const auto start = std::chrono::steady_clock::now();
    SqliteConnection connection(QDir(folder).filePath(QStringLiteral("dlyrates.db")),
                                SqliteConnection::Mode::ReadOnly, std::chrono::milliseconds(0));
    SqliteStatement statement(
        connection,
        QStringLiteral("SELECT EmployeeRef, ClockingDate, sum(Rate1 + AbsRate1), "
                       "sum(Rate2 + AbsRate2), sum(Rate3 + AbsRate3), sum(Rate4 + AbsRate4), "
                       "sum(Rate5 + AbsRate5), sum(Rate6 + AbsRate6) FROM dlyrates "
                       "WHERE ClockingDate BETWEEN ? AND ? GROUP BY EmployeeRef, ClockingDate"));
    statement.bind({from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    perEmployee.clear();
    while (statement.step()) {
        auto& hours = perEmployee[static_cast<qint32>(statement.integer(0))];
        for (int rate = 0; rate < 6; ++rate) {
            hours[static_cast<size_t>(rate)] += static_cast<double>(statement.integer(rate + 2));
        }
    }
    return secondsSince(start);
}

long peakMemoryKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int run() {
    QTemporaryDir temporary;
    const QString folder = temporary.filePath(QStringLiteral("data"));
    QDir().mkpath(folder);
    bench::ExportBenchData data{QDate(2025, 3, 1)};
    const int records = bench::buildExportBenchData(folder, data);
    const QDate from = data.firstDay;
    const QDate to = data.firstDay.addDays(bench::ExportBenchData::kDays - 1);
    std::printf("data folder: %d employees in %d groups, %d daily records\n",
                bench::ExportBenchData::kEmployees, bench::ExportBenchData::kGroups, records);

    db::Session session;
    ConsoleMessageSeam messages;
    SilentProgressView view;
    exporting::OutputZeroHours = false;
    double engineBest = 1e9;
    double rawBest = 1e9;
    Totals raw;
    std::vector<exporting::TEmpListObj> employees;
    std::vector<std::unique_ptr<TGroup>> groups = loadGroups(session, messages, folder);
    QList<TGroup*> selected;
    for (const auto& group : groups) {
        selected.append(group.get());
    }
    for (int round = 0; round < kRounds; ++round) {
        exporting::TExportRequest request;
        request.FromDate = from;
        request.ToDate = to;
        const auto start = std::chrono::steady_clock::now();
        exporting::TPayrollLnk engine(
            {session, messages, view, folder, QLatin1Char('A'), temporary.path()});
        if (engine.Execute(selected, request)) {
            throw Error(QStringLiteral("the export failed"));
        }
        engineBest = std::min(engineBest, secondsSince(start));
        employees = engine.employees();
        rawBest = std::min(rawBest, rawAggregate(folder, from, to, raw));
    }

    const long monthMemory = peakMemoryKilobytes();
    exporting::TExportRequest widest;
    widest.FromDate = QDate(1, 1, 1);
    widest.ToDate = QDate(9999, 12, 31);
    const auto wideStart = std::chrono::steady_clock::now();
    exporting::TPayrollLnk wideEngine(
        {session, messages, view, folder, QLatin1Char('A'), temporary.path()});
    if (wideEngine.Execute(selected, widest)) {
        throw Error(QStringLiteral("the export of the widest range failed"));
    }
    const double wideSeconds = secondsSince(wideStart);
    const long wideMemory = peakMemoryKilobytes();

    int compared = 0;
    for (size_t index = 0; index < employees.size(); ++index) {
        const exporting::TEmpListObj& employee = employees[index];
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& candidate) {
            return candidate->GroupNo == employee.GroupNo;
        });
        if ((*group)->UseWklyRates) {
            continue;
        }
        if (raw[employee.EmployeeRef] != employee.Hours) {
            std::fprintf(stderr, "employee %d: the engine and the aggregate differ\n",
                         employee.EmployeeRef);
            return 1;
        }
        if (wideEngine.employees().at(index).Hours != employee.Hours) {
            std::fprintf(stderr, "employee %d: the widest range and the month differ\n",
                         employee.EmployeeRef);
            return 1;
        }
        ++compared;
    }
    std::printf("engine:        %.3f s (best of %d: employees, hours, file)\n", engineBest,
                kRounds);
    std::printf("raw aggregate: %.3f s (best of %d)\n", rawBest, kRounds);
    std::printf("ratio:         %.2f\n", engineBest / rawBest);
    std::printf("peak memory:   %.1f MB\n", static_cast<double>(monthMemory) / 1024);
    std::printf("widest range:  %.3f s (01/01/0001 to 31/12/9999, once), %.2f times the month\n",
                wideSeconds, wideSeconds / engineBest);
    std::printf("peak memory after it: %.1f MB\n", static_cast<double>(wideMemory) / 1024);
    std::printf("%d employees without weekly rates: same totals from all three\n", compared);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    try {
        return run();
    } catch (const quelm::Error& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
    } catch (const quelm::db::EngineError& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
    }
    return 2;
}
