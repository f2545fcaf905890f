#include "link/posting_journal.h"

#include "common/error.h"
#include "common/shared_file_mode.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace quelm::link {

namespace {

// Marks the file as a posting journal ("QPJL") and gives the layout's version. Version 1 recorded
// a pending run's lines as 'pending' and rewrote every line when the run ended; version 2 records
// them with the outcome they get when the run is applied, so that ending a run rewrites only the
// lines that did not get it.
constexpr std::int64_t kApplicationId = 0x51504a4c;
constexpr std::int64_t kLayoutVersion = 2;

const QString kSchema = QStringLiteral(R"sql(
CREATE TABLE journal(
    company TEXT NOT NULL);
CREATE TABLE runs(
    run INTEGER PRIMARY KEY,
    state TEXT NOT NULL CHECK(state IN ('pending', 'applied', 'not applied', 'undone')),
    undoes INTEGER REFERENCES runs(run),
    started TEXT NOT NULL,
    ended TEXT,
    system_user TEXT NOT NULL,
    payroll_user TEXT NOT NULL,
    program TEXT NOT NULL,
    file TEXT NOT NULL,
    file_size INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    warnings TEXT NOT NULL);
CREATE TABLE changes(
    run INTEGER NOT NULL REFERENCES runs(run),
    line INTEGER NOT NULL,
    works_number TEXT NOT NULL,
    employee INTEGER,
    employee_index INTEGER NOT NULL,
    employee_name TEXT NOT NULL,
    position INTEGER NOT NULL,
    payment_reference INTEGER NOT NULL,
    hours_before REAL NOT NULL,
    hours_after REAL NOT NULL,
    rate_before REAL NOT NULL,
    rate_after REAL NOT NULL,
    outcome TEXT NOT NULL CHECK(outcome IN ('pending', 'posted', 'refused', 'not posted')),
    refusal TEXT NOT NULL,
    PRIMARY KEY(run, line)) WITHOUT ROWID;
)sql");

const QString kRunColumns = QStringLiteral(
    "run, state, undoes, started, ended, system_user, payroll_user, program, file, file_size, "
    "sha256, warnings, (SELECT count(*) FROM changes WHERE changes.run = runs.run)");

const QString kChangeColumns = QStringLiteral(
    "line, works_number, employee, employee_index, employee_name, position, payment_reference, "
    "hours_before, hours_after, rate_before, rate_after, outcome, refusal");

// Times are kept as UTC text that sorts as it reads.
QString timeText(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime timeFrom(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

const QString kStateNames[] = {QStringLiteral("pending"), QStringLiteral("applied"),
                               QStringLiteral("not applied"), QStringLiteral("undone")};
const QString kOutcomeNames[] = {QStringLiteral("pending"), QStringLiteral("posted"),
                                 QStringLiteral("refused"), QStringLiteral("not posted")};

RunState stateFrom(const QString& name) {
    for (int i = 0; i < 4; ++i) {
        if (kStateNames[i] == name) {
            return static_cast<RunState>(i);
        }
    }
    return RunState::Pending;
}

LineOutcome outcomeFrom(const QString& name) {
    for (int i = 0; i < 4; ++i) {
        if (kOutcomeNames[i] == name) {
            return static_cast<LineOutcome>(i);
        }
    }
    return LineOutcome::Pending;
}

JournalRun runFrom(const SqliteStatement& row) {
    JournalRun run;
    run.run = row.integer(0);
    run.state = stateFrom(row.text(1));
    run.undoes = row.isNull(2) ? 0 : row.integer(2);
    run.started = timeFrom(row.text(3));
    run.ended = timeFrom(row.text(4));
    run.systemUser = row.text(5);
    run.payrollUser = row.text(6);
    run.program = row.text(7);
    run.file = row.text(8);
    run.fileSize = row.integer(9);
    run.sha256 = row.text(10);
    run.warnings = row.text(11).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.lines = static_cast<int>(row.integer(12));
    return run;
}

JournalChange changeFrom(const SqliteStatement& row, int first) {
    JournalChange change;
    change.line = static_cast<int>(row.integer(first));
    change.worksNumber = row.text(first + 1);
    if (!row.isNull(first + 2)) {
        change.employee = static_cast<std::int32_t>(row.integer(first + 2));
    }
    change.employeeIndex = static_cast<std::int32_t>(row.integer(first + 3));
    change.employeeName = row.text(first + 4);
    change.position = static_cast<std::int32_t>(row.integer(first + 5));
    change.paymentReference = static_cast<std::int32_t>(row.integer(first + 6));
    change.hoursBefore = row.real(first + 7);
    change.hoursAfter = row.real(first + 8);
    change.rateBefore = row.real(first + 9);
    change.rateAfter = row.real(first + 10);
    change.outcome = outcomeFrom(row.text(first + 11));
    change.refusal = row.text(first + 12);
    return change;
}

// Lines go in by the batch: a statement run for each line costs more than writing the line.
constexpr std::size_t kLinesPerInsert = 50;
constexpr int kValuesPerLine = 14;

QString insertLinesSql(std::size_t lines) {
    QStringList rows;
    for (std::size_t line = 0; line < lines; ++line) {
        QStringList values;
        for (int value = 1; value <= kValuesPerLine; ++value) {
            values.append(QLatin1Char('?') +
                          QString::number(static_cast<int>(line) * kValuesPerLine + value));
        }
        rows.append(QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return QStringLiteral("INSERT INTO changes(run, %1) VALUES %2")
        .arg(kChangeColumns, rows.join(QStringLiteral(", ")));
}

// Binds one line of a pending run from the statement's parameter `first` on. A line still to
// be posted is recorded with the outcome it has once the run is applied.
void bindLine(SqliteStatement& insert, int first, std::int64_t run, const JournalChange& change) {
    insert.bind(first + 1, run)
        .bind(first + 2, std::int64_t{change.line})
        .bind(first + 3, change.worksNumber)
        .bind(first + 5, std::int64_t{change.employeeIndex})
        .bind(first + 6, change.employeeName)
        .bind(first + 7, std::int64_t{change.position})
        .bind(first + 8, std::int64_t{change.paymentReference})
        .bind(first + 9, change.hoursBefore)
        .bind(first + 10, change.hoursAfter)
        .bind(first + 11, change.rateBefore)
        .bind(first + 12, change.rateAfter)
        .bind(first + 13,
              lineOutcomeName(change.outcome == LineOutcome::Pending ? LineOutcome::Posted
                                                                     : change.outcome))
        .bind(first + 14, change.refusal);
    if (change.employee) {
        insert.bind(first + 4, std::int64_t{*change.employee});
    } else {
        insert.bindNull(first + 4);
    }
}

std::int64_t pragmaValue(const SqliteConnection& connection, const QString& sql) {
    SqliteStatement statement(connection, sql);
    return statement.step() ? statement.integer(0) : 0;
}

}  // namespace

QString runStateName(RunState state) {
    return kStateNames[static_cast<int>(state)];
}

QString lineOutcomeName(LineOutcome outcome) {
    return kOutcomeNames[static_cast<int>(outcome)];
}

QString PostingJournal::pathFor(const QString& company) {
    return company + QStringLiteral(".postings");
}

QString PostingJournal::keepAside(const QString& company) {
    const QString path = pathFor(company);
    if (!QFileInfo::exists(path)) {
        return {};
    }
    const QString aside =
        path + QLatin1Char('.') +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    if (!QFile::rename(path, aside)) {
        throw Error(QStringLiteral("Cannot rename the posting journal %1 to %2; move it aside by "
                                   "hand so that the new company starts a journal of its own")
                        .arg(path, aside));
    }
    // A transaction cut short travels with its file, or the file would be read without it.
    const QString hot = path + QStringLiteral("-journal");
    if (QFileInfo::exists(hot) && !QFile::rename(hot, aside + QStringLiteral("-journal"))) {
        throw Error(
            QStringLiteral("Cannot rename %1 beside %2; move it there by hand").arg(hot, aside));
    }
    return aside;
}

std::unique_ptr<PostingJournal> PostingJournal::open(const QString& company) {
    return openAt(company, true);
}

std::unique_ptr<PostingJournal> PostingJournal::openIfPresent(const QString& company) {
    if (!QFileInfo::exists(pathFor(company))) {
        return nullptr;
    }
    return openAt(company, false);
}

PostingJournal::PostingJournal(QString path, std::unique_ptr<SqliteConnection> connection)
    : path_(std::move(path)), connection_(std::move(connection)) {}

PostingJournal::~PostingJournal() = default;

std::unique_ptr<PostingJournal> PostingJournal::openAt(const QString& company, bool create) {
    const QString path = pathFor(company);
    const QFileInfo file(path);
    const bool existed = file.exists();
    if (existed && !file.isFile()) {
        throw Error(QStringLiteral("The posting journal %1 is not a regular file; nothing was "
                                   "posted. Move it aside so that a new journal can be made")
                        .arg(path));
    }
    std::unique_ptr<SqliteConnection> connection;
    try {
        connection = std::make_unique<SqliteConnection>(
            path, create ? SqliteConnection::Mode::Create : SqliteConnection::Mode::ReadWrite,
            std::chrono::seconds(30));
    } catch (const SqliteError& error) {
        throw Error(QStringLiteral("Cannot open or create the posting journal %1 (%2); nothing "
                                   "was posted. Make its folder writable, or free space on the "
                                   "disk, and run again")
                        .arg(path, error.message()));
    }
    std::unique_ptr<PostingJournal> journal(new PostingJournal(path, std::move(connection)));
    journal->checkOrCreate(company);
    if (!existed) {
        // Made by one clerk, written by every clerk who posts to the company.
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) {
            shareLikeModel(descriptor, path, company);
            ::close(descriptor);
        }
    }
    return journal;
}

void PostingJournal::fail(const QString& what, const QString& todo) const {
    throw Error(
        QStringLiteral("The posting journal %1 %2; nothing was posted. %3").arg(path_, what, todo));
}

void PostingJournal::checkOrCreate(const QString& company) {
    const QString moveAside = QStringLiteral(
        "Move it aside (a new journal is then started) or put back this company's own journal");
    const QString companyName = QFileInfo(company).fileName();
    try {
        // Rollback journal with full sync: a commit is on disk when it returns, and the file
        // stands alone, without companions, when it is copied or backed up.
        connection_->executeScript(
            QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL"));
        connection_->executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        const std::int64_t application =
            pragmaValue(*connection_, QStringLiteral("PRAGMA application_id"));
        const std::int64_t version =
            pragmaValue(*connection_, QStringLiteral("PRAGMA user_version"));
        const std::int64_t tables =
            pragmaValue(*connection_, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        if (application == 0 && version == 0 && tables == 0) {
            connection_->executeScript(kSchema);
            connection_->execute(QStringLiteral("INSERT INTO journal(company) VALUES (?1)"),
                                 {companyName});
            connection_->executeScript(
                QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                    .arg(kApplicationId)
                    .arg(kLayoutVersion));
        }
        connection_->executeScript(QStringLiteral("COMMIT"));
        if (application != 0 && application != kApplicationId) {
            fail(QStringLiteral("is not a posting journal"), moveAside);
        }
        if (version > kLayoutVersion) {
            fail(QStringLiteral("was written by a newer version of this system"),
                 QStringLiteral("Post with that version, or move the journal aside"));
        }
        if (application == 0 && tables != 0) {
            fail(QStringLiteral("is not a posting journal"), moveAside);
        }
        SqliteStatement owner(*connection_, QStringLiteral("SELECT company FROM journal"));
        const QString recorded = owner.step() ? owner.text(0) : QString();
        if (recorded != companyName) {
            fail(QStringLiteral("belongs to another company (%1)").arg(recorded), moveAside);
        }
        if (version == 1) {
            // Only the lines of runs still pending are 'pending': they get the outcome that
            // version 2 records for them. Done twice by two programs, it ends the same.
            connection_->executeScript(
                QStringLiteral("BEGIN IMMEDIATE; UPDATE changes SET outcome = 'posted' WHERE "
                               "outcome = 'pending'; PRAGMA user_version = %1; COMMIT")
                    .arg(kLayoutVersion));
        }
    } catch (const SqliteError& error) {
        connection_->rollback();
        // SQLITE_CORRUPT and SQLITE_NOTADB: damaged, or some other file.
        if (error.primaryCode() == 11 || error.primaryCode() == 26) {
            fail(QStringLiteral("is corrupt or not a posting journal (%1)").arg(error.message()),
                 moveAside);
        }
        fail(QStringLiteral("cannot be read or written (%1)").arg(error.message()),
             QStringLiteral("If it is damaged, move it aside; otherwise make it writable"));
    }
}

std::int64_t PostingJournal::recordPending(JournalRun run,
                                           const std::vector<JournalChange>& changes) {
    try {
        connection_->executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        connection_->execute(
            QStringLiteral("INSERT INTO runs(state, undoes, started, system_user, payroll_user, "
                           "program, file, file_size, sha256, warnings) VALUES "
                           "('pending', ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
            {run.undoes == 0 ? QVariant() : QVariant(qint64{run.undoes}), timeText(run.started),
             run.systemUser, run.payrollUser, run.program, run.file, qint64{run.fileSize},
             run.sha256, run.warnings.join(QLatin1Char('\n'))});
        const std::int64_t number = connection_->lastInsertRowid();
        SqliteStatement batch(*connection_, insertLinesSql(kLinesPerInsert));
        SqliteStatement single(*connection_, insertLinesSql(1));
        std::size_t next = 0;
        for (; changes.size() - next >= kLinesPerInsert; next += kLinesPerInsert) {
            for (std::size_t line = 0; line < kLinesPerInsert; ++line) {
                bindLine(batch, static_cast<int>(line) * kValuesPerLine, number,
                         changes[next + line]);
            }
            batch.run();
        }
        for (; next < changes.size(); ++next) {
            bindLine(single, 0, number, changes[next]);
            single.run();
        }
        connection_->executeScript(QStringLiteral("COMMIT"));
        return number;
    } catch (const SqliteError& error) {
        connection_->rollback();
        fail(QStringLiteral("cannot be written (%1)").arg(error.message()),
             QStringLiteral("Make it writable or free space on the disk, and run again"));
    }
}

void PostingJournal::setState(std::int64_t run, RunState state) {
    connection_->execute(QStringLiteral("UPDATE runs SET state = ?2 WHERE run = ?1"),
                         {qint64{run}, runStateName(state)});
}

void PostingJournal::finish(std::int64_t run, RunState state, int linesProcessed,
                            const QHash<int, QString>& refusedAtPosting) {
    const QVariant number = qint64{run};
    try {
        connection_->executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        connection_->execute(
            QStringLiteral("UPDATE runs SET state = ?2, ended = ?3 WHERE run = ?1"),
            {number, runStateName(state), timeText(QDateTime::currentDateTimeUtc())});
        if (state == RunState::Applied) {
            for (auto refused = refusedAtPosting.cbegin(); refused != refusedAtPosting.cend();
                 ++refused) {
                connection_->execute(
                    QStringLiteral("UPDATE changes SET outcome = 'refused', refusal = ?3 "
                                   "WHERE run = ?1 AND line = ?2"),
                    {number, refused.key(), refused.value()});
            }
            connection_->execute(QStringLiteral("UPDATE changes SET outcome = 'not posted' "
                                                "WHERE run = ?1 AND line > ?2 AND "
                                                "outcome = 'posted'"),
                                 {number, linesProcessed});
            // An undo takes its run back; an undo undone puts its run back in force.
            if (const std::optional<JournalRun> undone = this->run(run);
                undone && undone->undoes != 0) {
                const std::optional<JournalRun> target = this->run(undone->undoes);
                setState(undone->undoes, RunState::Undone);
                if (target && target->undoes != 0) {
                    setState(target->undoes, RunState::Applied);
                }
            }
        } else {
            connection_->execute(QStringLiteral("UPDATE changes SET outcome = 'not posted' WHERE "
                                                "run = ?1 AND outcome = 'posted'"),
                                 {number});
        }
        connection_->executeScript(QStringLiteral("COMMIT"));
    } catch (const SqliteError& error) {
        connection_->rollback();
        throw Error(QStringLiteral("The posting journal %1 cannot be written (%2); run %3 stays "
                                   "pending and is settled against the company when the journal "
                                   "is next opened")
                        .arg(path_, error.message())
                        .arg(run));
    }
}

std::vector<JournalRun> PostingJournal::selectRuns(const QString& where,
                                                   const QVariantList& values) const {
    try {
        SqliteStatement select(*connection_,
                               QStringLiteral("SELECT %1 FROM runs %2").arg(kRunColumns, where));
        select.bind(values);
        std::vector<JournalRun> runs;
        while (select.step()) {
            runs.push_back(runFrom(select));
        }
        return runs;
    } catch (const SqliteError& error) {
        throw Error(
            QStringLiteral("Cannot read the posting journal %1 (%2)").arg(path_, error.message()));
    }
}

std::vector<JournalRun> PostingJournal::runs() const {
    return selectRuns(QStringLiteral("ORDER BY run DESC"), {});
}

std::vector<JournalRun> PostingJournal::pendingRuns() const {
    return selectRuns(QStringLiteral("WHERE state = 'pending' ORDER BY run"), {});
}

std::optional<JournalRun> PostingJournal::run(std::int64_t run) const {
    std::vector<JournalRun> found = selectRuns(QStringLiteral("WHERE run = ?1"), {qint64{run}});
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

std::vector<JournalRun> PostingJournal::appliedRunsOfFile(const QString& sha256) const {
    return selectRuns(QStringLiteral("WHERE state = 'applied' AND sha256 = ?1 ORDER BY run"),
                      {sha256});
}

std::vector<JournalChange> PostingJournal::changes(std::int64_t run) const {
    try {
        SqliteStatement select(*connection_,
                               QStringLiteral("SELECT %1 FROM changes WHERE run = ?1 ORDER BY line")
                                   .arg(kChangeColumns));
        select.bind(1, run);
        std::vector<JournalChange> changes;
        while (select.step()) {
            changes.push_back(changeFrom(select, 0));
        }
        return changes;
    } catch (const SqliteError& error) {
        throw Error(
            QStringLiteral("Cannot read the posting journal %1 (%2)").arg(path_, error.message()));
    }
}

std::vector<std::pair<std::int64_t, JournalChange>> PostingJournal::appliedChangesSince(
    const QDateTime& since) const {
    try {
        SqliteStatement select(
            *connection_,
            QStringLiteral("SELECT runs.run, %1 FROM changes JOIN runs USING(run) WHERE "
                           "runs.state = 'applied' AND outcome = 'posted' AND started > ?1 "
                           "ORDER BY runs.run, line")
                .arg(kChangeColumns));
        select.bind(1, timeText(since));
        std::vector<std::pair<std::int64_t, JournalChange>> changes;
        while (select.step()) {
            changes.emplace_back(select.integer(0), changeFrom(select, 1));
        }
        return changes;
    } catch (const SqliteError& error) {
        throw Error(
            QStringLiteral("Cannot read the posting journal %1 (%2)").arg(path_, error.message()));
    }
}

}  // namespace quelm::link
