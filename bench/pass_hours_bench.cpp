// Posts 30,000 lines (or as many as the first argument says) to a company of 5,000 employees
// (three payment lines each), three ways: (a) through the pass-hours run, whose postings become
// durable together; (b) straight through the payroll data objects, each employee stored durably on
// its own; (c) the limit: the same rows changed with plain SQL in one transaction with one sync.
// Prints the three times (elapsed, and the processor time spent), the peak memory, the ratio of
// the processor times of (a) and (c), and the ratio of (a) to (c) as elapsed. Then the same run
// without its posting journal and the ratio of the two (what the journal costs, on a company whose
// journal is already there, and on a first run that makes it), and a dry run of the same file.
// `pass_hours_bench 20000` gives the figures docs/posting-journal.md quotes.

#include "common/error.h"
#include "common/format_settings.h"
#include "link/link_settings.h"
#include "link/pass_to_sage.h"
#include "link/payroll_objects/t_connection.h"
#include "link/posting_journal.h"
#include "link/run_view.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"
#include "platform/ui/console_message_seam.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using namespace quelm;

constexpr int kEmployees = 5000;
constexpr int kDefaultLines = 30000;
const QString kPassword = QStringLiteral("bench");

struct Posting {
    std::int32_t employeeIndex;
    std::int32_t payIndex;
    double hours;
};

// Line i posts to employee i mod 5000, payment line (i div 5000) mod 3: every line of every
// employee twice, the second time replacing the first.
std::vector<Posting> postings(int lines) {
    std::vector<Posting> all;
    for (int line = 0; line < lines; ++line) {
        all.push_back({line % kEmployees, line / kEmployees % 3, (line % 160) * 0.25});
    }
    return all;
}

QByteArray worksNumber(int employee) {
    return "W" + QByteArray::number(employee + 1).rightJustified(5, '0');
}

payroll::CompanyData company() {
    payroll::CompanyData data;
    data.users = {{QStringLiteral("MANAGER"), kPassword}};
    for (int employee = 0; employee < kEmployees; ++employee) {
        data.employees.push_back({employee + 1,
                                  QString::fromLatin1(worksNumber(employee)),
                                  QStringLiteral("Forename"),
                                  QStringLiteral("Surname"),
                                  QStringLiteral("F"),
                                  {{1, 10.0, 11.0, 0}, {2, 15.0, 16.0, 0}, {3, 20.0, 21.0, 0}}});
    }
    return data;
}

QByteArray exportFile(const std::vector<Posting>& all) {
    QByteArray file;
    for (const Posting& posting : all) {
        file += "\"" + worksNumber(posting.employeeIndex) + "\",\"" +
                QByteArray::number(posting.payIndex + 1) + "\",\"" +
                QByteArray::number(posting.hours, 'f', 2) + "\"\r\n";
    }
    return file;
}

class SilentRunView : public link::RunView {
public:
    void showWindow() override {}
    void setStatus(const QString&) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void stepProgress() override {}
    void showErrors(const QStringList& errors) override {
        std::fprintf(stderr, "%lld lines refused\n", static_cast<long long>(errors.size()));
    }
    void closeWindow() override {}
};

// Elapsed time, and the processor time this program spent: on a machine shared with other work the
// second shows the cost of the code itself.
struct Seconds {
    double elapsed = 0;
    double processor = 0;
};

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class Stopwatch {
public:
    Seconds read() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(),
                processorSeconds() - processorStart_};
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double processorStart_ = processorSeconds();
};

enum class RunKind { Journalled, WithoutJournal, DryRun };

Seconds throughTheRun(const QString& store, const QString& file, const QString& registryFolder,
                      RunKind kind) {
    Registry registry(registryFolder);
    SetupSettings settings;
    settings.user = QStringLiteral("MANAGER");
    settings.password = kPassword;
    settings.databases = {{store, true}};
    saveSetupSettings(registry, settings);

    ConsoleMessageSeam messages;
    SilentRunView view;
    link::PassToSageRun run({messages, view, payroll::storeConnectionFactory(), registry});
    if (kind == RunKind::WithoutJournal) {
        run.leaveOutJournalForMeasuring();
    }
    const Stopwatch stopwatch;
    const link::RunOutcome outcome =
        kind == RunKind::DryRun ? run.PreviewHours(file) : run.PassHoursToSage(file);
    const Seconds seconds = stopwatch.read();
    if (outcome.stoppedByError || !outcome.refusedLines.isEmpty()) {
        throw Error(QStringLiteral("the run did not post every line"));
    }
    return seconds;
}

Seconds directly(const QString& store, const std::vector<Posting>& all) {
    const Stopwatch stopwatch;
    payroll::TConnection connection(payroll::storeConnectionFactory()());
    connection.ConnectToDatabase(store, QStringLiteral("MANAGER"), kPassword);
    const std::shared_ptr<payroll::IEmployee> employees = connection.GetEmployee();
    for (const Posting& posting : all) {
        connection.check(employees->MoveTo(posting.employeeIndex));
        std::shared_ptr<payroll::IEmployeePayment> payment;
        connection.check(employees->GetPayment(&payment));
        connection.check(payment->MoveTo(posting.payIndex));
        connection.check(payment->put_Hours(0, posting.hours));
        double rate = 0;
        connection.check(payment->get_DefaultRate(0, &rate));
        connection.check(payment->put_Rate(0, rate));
        connection.check(employees->Update());
    }
    return stopwatch.read();
}

// The rows the run changes, changed with nothing but SQL: what the disk and SQLite allow at best.
Seconds atTheLimit(const QString& store, const std::vector<Posting>& all) {
    const Stopwatch stopwatch;
    SqliteConnection connection(store, SqliteConnection::Mode::ReadWrite, std::chrono::seconds(2));
    connection.executeScript(QStringLiteral("PRAGMA synchronous = FULL; BEGIN IMMEDIATE"));
    SqliteStatement storeHours(connection, QStringLiteral(R"sql(
INSERT INTO pay_period_values(employee, line, period, hours, rate)
    SELECT ?1, ?2, 0, ?3, default_rate FROM payment_lines WHERE employee = ?1 AND position = ?2
    ON CONFLICT(employee, line, period)
    DO UPDATE SET hours = excluded.hours, rate = excluded.rate
)sql"));
    for (const Posting& posting : all) {
        storeHours.bind(1, std::int64_t{posting.employeeIndex + 1})
            .bind(2, std::int64_t{posting.payIndex})
            .bind(3, posting.hours);
        storeHours.run();
    }
    connection.executeScript(QStringLiteral("COMMIT"));
    return stopwatch.read();
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        throw Error(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ApplyDateFormats();
    try {
        const int lines = argc > 1 ? std::atoi(argv[1]) : kDefaultLines;
        if (lines <= 0) {
            throw Error(QStringLiteral("usage: pass_hours_bench [lines]"));
        }
        QTemporaryDir folder;
        const std::vector<Posting> all = postings(lines);
        const QString made = folder.filePath(QStringLiteral("made.mdb"));
        payroll::createCompanyStore(made, company());
        const QString file = folder.filePath(QStringLiteral("APAY.TXT"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(exportFile(all)) < 0) {
            throw Error(QStringLiteral("Cannot write %1").arg(file));
        }
        out.close();

        const QString runStore = folder.filePath(QStringLiteral("run.mdb"));
        const QString directStore = folder.filePath(QStringLiteral("direct.mdb"));
        const QString limitStore = folder.filePath(QStringLiteral("limit.mdb"));
        copyFile(made, runStore);
        copyFile(made, directStore);
        const QString bareStore = folder.filePath(QStringLiteral("bare.mdb"));
        const QString previewStore = folder.filePath(QStringLiteral("preview.mdb"));
        copyFile(made, limitStore);
        copyFile(made, bareStore);
        copyFile(made, previewStore);
        const QString firstStore = folder.filePath(QStringLiteral("first.mdb"));
        copyFile(made, firstStore);
        const QString registry = folder.filePath(QStringLiteral("registry"));
        // A company's first run also makes its journal; every later run finds it there.
        const Seconds first = throughTheRun(firstStore, file, registry, RunKind::Journalled);
        link::PostingJournal::open(runStore);
        const Seconds run = throughTheRun(runStore, file, registry, RunKind::Journalled);
        const Seconds bare = throughTheRun(bareStore, file, registry, RunKind::WithoutJournal);
        const Seconds preview = throughTheRun(previewStore, file, registry, RunKind::DryRun);
        const Seconds direct = directly(directStore, all);
        const Seconds limit = atTheLimit(limitStore, all);
        const QByteArray posted = payroll::companyStoreJson(runStore);
        if (posted != payroll::companyStoreJson(directStore) ||
            posted != payroll::companyStoreJson(limitStore) ||
            posted != payroll::companyStoreJson(bareStore)) {
            throw Error(QStringLiteral("the three ways left different payrolls"));
        }
        std::printf("%d lines to %d employees\n", lines, kEmployees);
        std::printf("(a) pass-hours run        %.2f s (processor %.2f s)\n", run.elapsed,
                    run.processor);
        std::printf("(b) data objects, direct  %.2f s (processor %.2f s)\n", direct.elapsed,
                    direct.processor);
        std::printf("(c) limit, one commit     %.2f s (processor %.2f s)\n", limit.elapsed,
                    limit.processor);
        std::printf("peak memory %ld MB\n", peakMegabytes());
        std::printf("run/limit processor ratio %.2f\n", run.processor / limit.processor);
        std::printf("run/limit ratio %.2f\n", run.elapsed / limit.elapsed);
        std::printf("(d) run without journal   %.2f s (processor %.2f s)\n", bare.elapsed,
                    bare.processor);
        std::printf("(e) dry run               %.2f s (processor %.2f s)\n", preview.elapsed,
                    preview.processor);
        std::printf("(f) first run, making the journal %.2f s (processor %.2f s)\n", first.elapsed,
                    first.processor);
        std::printf("journal cost: run/run without journal %.2f (processor %.2f)\n",
                    run.elapsed / bare.elapsed, run.processor / bare.processor);
        std::printf("first run/run without journal %.2f (processor %.2f)\n",
                    first.elapsed / bare.elapsed, first.processor / bare.processor);
    } catch (const Error& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 2;
    } catch (const SqliteError& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 2;
    }
    return 0;
}
