// Exports one month of 10,000 employees in 20 groups through the export engine, and computes the
// same daily totals with one raw SQLite aggregate over the same rows; prints both times, their
// ratio and the peak memory. The employees of groups without weekly rates must come out of both
// with the same totals. Then exports the same employees over the widest range the options
// accept, 01/01/0001 to 31/12/9999, whose cost should follow the records as the month's does:
// the employees without weekly rates must come out with the month's totals again.

#include "bench/export_bench_data.h"
#include "bench/export_bench_run.h"
#include "common/day_numbers.h"
#include "common/error.h"
#include "export/rate_mapping.h"
#include "export/t_payroll_lnk.h"
#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/ui/console_message_seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace quelm;
using bench::loadGroups;
using bench::secondsSince;
using exporting::TGroup;

constexpr int kRounds = 3;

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
    std::printf("data folder: %d employees in %d groups, %d daily records\n", data.employees,
                bench::ExportBenchData::kGroups, records);

    db::Session session;
    ConsoleMessageSeam messages;
    bench::SilentProgressView view;
    exporting::OutputZeroHours = false;
    double engineBest = 1e9;
    double rawBest = 1e9;
    bench::Totals raw;
    const db::EngineConnection rates(QDir(folder).filePath(QStringLiteral("dlyrates.db")),
                                     db::EngineConnection::Mode::ReadOnly);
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
        rawBest = std::min(rawBest, bench::rawAggregate(rates, from, to, raw));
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

    const int compared = bench::agreeingEmployees(groups, employees, raw, wideEngine.employees());
    if (compared < 0) {
        return 1;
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
