// Usage: export_server_bench ALIAS [EMPLOYEES...]
// The export benchmark on both backends: for each size (10,000 and 100,000 employees unless
// given) the benchmark's data folder is made, copied with data copy into the server database of
// ALIAS (an alias of QUELMDB.INI in the ini folder; its tables are replaced), and exported from
// the folder and from the server. Each backend prints the engine's time, the time of a raw
// aggregate of the same hours run by that database in the same run, and their ratio; the
// employees without weekly rates must come out of the engine and the aggregate with the same
// totals.

#include "bench/export_bench_data.h"
#include "bench/export_bench_run.h"
#include "common/error.h"
#include "export/rate_mapping.h"
#include "export/t_payroll_lnk.h"
#include "platform/db/database_aliases.h"
#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "platform/db/session.h"
#include "platform/ui/console_message_seam.h"
#include "quelm_data/data_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace quelm;

// Rounds of each measure up to this many employees; one round above it, where a round is long.
constexpr int kRoundsUpTo = 10000;
constexpr int kRounds = 3;

struct Measured {
    double engine = 1e9;
    double raw = 1e9;
    int agreeing = 0;
};

// The best of the rounds of the engine and of the raw aggregate over one database.
Measured measure(db::Session& session, MessageSeam& messages, const QString& database,
                 const db::EngineConnection& rates, const bench::ExportBenchData& data,
                 const QString& outFolder) {
    bench::SilentProgressView view;
    const auto groups = bench::loadGroups(session, messages, database);
    QList<exporting::TGroup*> selected;
    for (const auto& group : groups) {
        selected.append(group.get());
    }
    exporting::TExportRequest request;
    request.FromDate = data.firstDay;
    request.ToDate = data.firstDay.addDays(bench::ExportBenchData::kDays - 1);
    Measured best;
    bench::Totals raw;
    std::vector<exporting::TEmpListObj> employees;
    const int rounds = data.employees <= kRoundsUpTo ? kRounds : 1;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // As the export command reads: a server as of one moment, a session to each export.
        db::Session reading;
        db::addDatabaseAliases(reading);
        reading.readServersAsOfOneMoment();
        exporting::TPayrollLnk engine(
            {reading, messages, view, database, QLatin1Char('A'), outFolder});
        if (engine.Execute(selected, request)) {
            throw Error(QStringLiteral("the export from %1 failed").arg(database));
        }
        best.engine = std::min(best.engine, bench::secondsSince(start));
        employees = engine.employees();
        best.raw =
            std::min(best.raw, bench::rawAggregate(rates, request.FromDate, request.ToDate, raw));
    }
    best.agreeing = bench::agreeingEmployees(groups, employees, raw);
    if (best.agreeing < 0) {
        throw Error(QStringLiteral("the export from %1 and its aggregate differ").arg(database));
    }
    return best;
}

void print(const char* backend, const Measured& measured, int employees) {
    std::printf(
        "%-7s %7d employees: engine %8.3f s, raw aggregate %8.3f s, ratio %5.2f "
        "(%d employees without weekly rates agree)\n",
        backend, employees, measured.engine, measured.raw, measured.engine / measured.raw,
        measured.agreeing);
    std::fflush(stdout);
}

int run(const QString& alias, const QList<int>& sizes) {
    db::Session session;
    db::addDatabaseAliases(session);
    const db::Database* server = session.serverDatabase(alias);
    if (server == nullptr) {
        throw Error(QStringLiteral("%1 is no server alias of %2")
                        .arg(alias, QLatin1String(db::kAliasFileName)));
    }
    ConsoleMessageSeam messages;
    exporting::OutputZeroHours = false;
    for (const int employees : sizes) {
        QTemporaryDir temporary;
        const QString folder = temporary.filePath(QStringLiteral("data"));
        QDir().mkpath(folder);
        bench::ExportBenchData data{QDate(2025, 3, 1), employees};
        auto start = std::chrono::steady_clock::now();
        const int records = bench::buildExportBenchData(folder, data);
        std::printf("%d employees, %d daily records: folder made in %.1f s", employees, records,
                    bench::secondsSince(start));
        std::fflush(stdout);
        start = std::chrono::steady_clock::now();
        data::copyDatabase(session, messages, folder, alias, true,
                           [](const QString&, qint64, qint64) {});
        std::printf(", copied to %s in %.1f s\n", qPrintable(alias), bench::secondsSince(start));

        const db::EngineConnection folderRates(QDir(folder).filePath(QStringLiteral("dlyrates.db")),
                                               db::EngineConnection::Mode::ReadOnly);
        print("folder", measure(session, messages, folder, folderRates, data, temporary.path()),
              employees);
        const db::EngineConnection serverRates =
            db::serverConnection(*server, QStringLiteral("dlyrates"));
        print("server", measure(session, messages, alias, serverRates, data, temporary.path()),
              employees);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: export_server_bench ALIAS [EMPLOYEES...]\n", stderr);
        return 2;
    }
    QList<int> sizes;
    for (const QString& word : arguments.mid(2)) {
        sizes.append(word.toInt());
    }
    if (sizes.isEmpty()) {
        sizes = {10000, 100000};
    }
    try {
        return run(arguments.at(1), sizes);
    } catch (const quelm::Error& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
    } catch (const quelm::db::EngineError& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
    }
    return 2;
}
