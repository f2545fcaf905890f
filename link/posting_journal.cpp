/*
 * Keeps the posting journal in SQLite: a runs table with one row per run and a changes table with
 * one row per file line, plus a lock file in which each run number can be locked. recordPending
 * writes a run and its lines as pending in one immediate transaction and locks the run before
 * committing. finish then settles the run as applied or not applied, marks lines that were refused
 * or never reached, flips the chain an applied undo reverses, and releases the lock. isLive tells
 * a run still held by a program from one nobody holds, and the select helpers read runs and lines
 * back in fixed orders.
 */
#include "link/posting_journal.h"

#include "common/error.h"
#include "common/shared_file_mode.h"
#include "platform/file_lock/byte_range_lock_file.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace quelm::link {

namespace {

// The column order is the index order runFrom reads. The last column counts the run's lines, so
// listings need no second query.
const QString kRunColumns = QStringLiteral(
    "run, state, undoes, started, ended, system_user, payroll_user, program, file, file_size, "
    "sha256, warnings, period, (SELECT count(*) FROM changes WHERE changes.run = runs.run)");

// The order here must match changeFrom's offsets and bindLine's parameter numbers after the run,
// so adding a column means changing all three and kValuesPerLine.
const QString kChangeColumns = QStringLiteral(
    "line, works_number, employee, employee_index, employee_name, position, payment_reference, "
    "hours_before, hours_after, rate_before, rate_after, outcome, refusal");

// Times are kept as UTC text that sorts as it reads.
QString timeText(const QDateTime& time) {
    // An invalid time is stored as empty text, which timeFrom turns back into an invalid
    // QDateTime.
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime timeFrom(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// Index order must match RunState and LineOutcome, because the conversions in both directions go
// by position.
const QString kStateNames[] = {QStringLiteral("pending"), QStringLiteral("applied"),
                               QStringLiteral("not applied"), QStringLiteral("undone")};
const QString kOutcomeNames[] = {QStringLiteral("pending"), QStringLiteral("posted"),
                                 QStringLiteral("refused"), QStringLiteral("not posted")};

// An unrecognised name reads as Pending rather than failing.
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

// The nullable undoes and period columns come back as 0 and as empty text. Warnings are stored
// joined by newlines and are split back here, with empty entries dropped.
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
    run.period = row.isNull(12) ? QString() : row.text(12);
    run.lines = static_cast<int>(row.integer(13));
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
// Fourteen parameters per line: the run number plus the thirteen columns of kChangeColumns.
constexpr int kValuesPerLine = 14;

// Parameters are numbered straight through across rows. With two lines the SQL ends "VALUES (?1,
// …, ?14), (?15, …, ?28)", so the line at index k binds from k*14+1 onward, which is the offset
// bindLine receives.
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
    // A Pending outcome is stored as posted up front. finish later turns lines past those
    // processed, or every line of a run not applied, into 'not posted', and turns the refused ones
    // into 'refused'.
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
    // NULL is bound explicitly rather than skipped, so every parameter of the reused statement is
    // set for each line.
    if (change.employee) {
        insert.bind(first + 4, std::int64_t{*change.employee});
    } else {
        insert.bindNull(first + 4);
    }
}

// Uses the executable's file name, or the application name when the path gives none.
QString programName() {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return program.isEmpty() ? QCoreApplication::applicationName() : program;
}

}  // namespace

// Fills in only who started the run and when. The file, size, hash, warnings, period and undoes
// fields are left for the caller to set before recordPending.
JournalRun runStartedNow(const QString& payrollUser) {
    JournalRun run;
    run.started = QDateTime::currentDateTimeUtc();
    run.systemUser = currentUserName();
    run.payrollUser = payrollUser;
    run.program = programName();
    return run;
}

// Indexes the name table directly, so the value must be one of its four entries.
QString runStateName(RunState state) {
    return kStateNames[static_cast<int>(state)];
}

QString lineOutcomeName(LineOutcome outcome) {
    return kOutcomeNames[static_cast<int>(outcome)];
}

// Returns the new run number. On any failure the transaction is rolled back and the run lock
// released, so no part of the run stays behind.
std::int64_t PostingJournal::recordPending(JournalRun run,
                                           const std::vector<JournalChange>& changes) {
    std::int64_t number = 0;
    try {
        // The write lock is taken up front, so no other writer can come between the run row and
        // its lines.
        connection_->executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        // An undoes of 0 and an empty period are stored as NULL, which runFrom turns back into 0
        // and empty text.
        connection_->execute(
            QStringLiteral("INSERT INTO runs(state, undoes, started, system_user, payroll_user, "
                           "program, file, file_size, sha256, warnings, period) VALUES "
                           "('pending', ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"),
            {run.undoes == 0 ? QVariant() : QVariant(qint64{run.undoes}), timeText(run.started),
             run.systemUser, run.payrollUser, run.program, run.file, qint64{run.fileSize},
             run.sha256, run.warnings.join(QLatin1Char('\n')),
             run.period.isEmpty() ? QVariant() : QVariant(run.period)});
        // The rowid is the run number, and also the key locked in runLocks().
        number = connection_->lastInsertRowid();
        // Held before the record commits: no one sees this run pending without its holder.
        if (!runLocks().tryLock(number, ByteRangeLockFile::LockMode::Exclusive)) {
            throw Error(QStringLiteral("Cannot lock run %1 in %2; nothing was posted. Run again")
                            .arg(number)
                            .arg(runLocks().path()));
        }
        // ownRuns_ records the runs this object holds, so isLive can answer for them without
        // probing the lock, and release unlocks only these.
        ownRuns_.insert(number);
        SqliteStatement batch(*connection_, insertLinesSql(kLinesPerInsert));
        SqliteStatement single(*connection_, insertLinesSql(1));
        std::size_t next = 0;
        // Whole batches run first, then single rows. For example, 120 changes run the 50-line
        // statement twice (next 0 and 50) and the one-line statement 20 times. next never passes
        // the size, so the subtraction cannot wrap.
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
    } catch (...) {
        // The rollback comes before release. release unlocks only if the run had already been
        // locked and added to ownRuns_.
        connection_->rollback();
        release(number);
        // Rethrowing inside a new try sorts the exception by type. A SqliteError is reported
        // through fail() as a journal that cannot be written; anything else, such as the lock
        // refusal, propagates unchanged.
        try {
            throw;
        } catch (const SqliteError& error) {
            fail(QStringLiteral("cannot be written (%1)").arg(error.message()),
                 QStringLiteral("Make it writable or free space on the disk, and run again"));
        }
    }
}

// Unlocks only a run this object recorded, and only while a lock file object exists.
void PostingJournal::release(std::int64_t run) noexcept {
    if (ownRuns_.remove(run) && runLocks_) {
        runLocks_->unlock(run);
    }
}

// A run counts as live while someone holds its exclusive lock. If a shared lock can be taken, no
// program holds the run, so the probe lock is dropped at once and false is returned.
bool PostingJournal::isLive(std::int64_t run) const {
    if (ownRuns_.contains(run)) {
        return true;
    }
    // Programs make the lock file before they record a run: without it no one holds one.
    if (!runLocks_ && !QFileInfo::exists(runLocksPathOf(path_))) {
        return false;
    }
    ByteRangeLockFile& locks = runLocks();
    if (!locks.tryLock(run, ByteRangeLockFile::LockMode::Shared)) {
        return true;
    }
    locks.unlock(run);
    return false;
}

void PostingJournal::setState(std::int64_t run, RunState state) {
    connection_->execute(QStringLiteral("UPDATE runs SET state = ?2 WHERE run = ?1"),
                         {qint64{run}, runStateName(state)});
}

// Example: run 9 undoes 7, and 7 undoes 4. setChainState(9, Applied) marks 9 applied, 7 undone and
// 4 applied, then stops because 4 undoes nothing. A run missing from the journal also ends the
// walk.
void PostingJournal::setChainState(std::int64_t run, RunState state) {
    // An undo in force takes its run back; an undo taken back puts its run back in force.
    for (std::optional<JournalRun> next = this->run(run); next;) {
        setState(next->run, state);
        if (next->undoes == 0) {
            break;
        }
        state = state == RunState::Applied ? RunState::Undone : RunState::Applied;
        next = this->run(next->undoes);
    }
}

// Returns false when the run was no longer pending, which the conditional UPDATE shows by changing
// no row. The transaction is then rolled back and the lock released without touching the lines.
bool PostingJournal::finish(std::int64_t run, RunState state, int linesProcessed,
                            const QHash<int, QString>& refusedAtPosting) {
    const QVariant number = qint64{run};
    try {
        connection_->executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        connection_->execute(
            QStringLiteral("UPDATE runs SET state = ?2, ended = ?3 WHERE run = "
                           "?1 AND state = 'pending'"),
            {number, runStateName(state), timeText(QDateTime::currentDateTimeUtc())});
        if (connection_->changes() == 0) {
            connection_->rollback();
            release(run);
            return false;
        }
        // Refused lines are marked first, so the 'not posted' update, which matches only 'posted',
        // leaves them as refused.
        if (state == RunState::Applied) {
            for (auto refused = refusedAtPosting.cbegin(); refused != refusedAtPosting.cend();
                 ++refused) {
                connection_->execute(
                    QStringLiteral("UPDATE changes SET outcome = 'refused', refusal = ?3 "
                                   "WHERE run = ?1 AND line = ?2"),
                    {number, refused.key(), refused.value()});
            }
            // With linesProcessed 30, every line numbered 31 or higher that still reads 'posted'
            // becomes 'not posted'.
            connection_->execute(QStringLiteral("UPDATE changes SET outcome = 'not posted' "
                                                "WHERE run = ?1 AND line > ?2 AND "
                                                "outcome = 'posted'"),
                                 {number, linesProcessed});
            // When the applied run is itself an undo, the run it reverses becomes undone, and
            // further down that chain an undo it had taken back is put in force again.
            if (const std::optional<JournalRun> undo = this->run(run); undo && undo->undoes != 0) {
                setChainState(undo->undoes, RunState::Undone);
            }
        } else {
            connection_->execute(QStringLiteral("UPDATE changes SET outcome = 'not posted' WHERE "
                                                "run = ?1 AND outcome = 'posted'"),
                                 {number});
        }
        connection_->executeScript(QStringLiteral("COMMIT"));
    } catch (const SqliteError& error) {
        connection_->rollback();
        if (state == RunState::Applied) {
            throw Error(QStringLiteral("Run %3 was stored in the payroll company, but the posting "
                                       "journal %1 cannot be written (%2): the run stays pending "
                                       "there and is recorded as applied when the journal is next "
                                       "opened (history, pass or undo)")
                            .arg(path_, error.message())
                            .arg(run));
        }
        throw Error(QStringLiteral("The posting journal %1 cannot be written (%2); run %3 stays "
                                   "pending and is settled against the company when the journal "
                                   "is next opened")
                        .arg(path_, error.message())
                        .arg(run));
    }
    release(run);
    return true;
}

// Text for a caller whose finish returned false; it points to the history command for that run.
QString PostingJournal::noLongerPendingText(std::int64_t run) const {
    return QStringLiteral(
               "Run %1 of the posting journal %2 was no longer pending when it ended; "
               "`quelm-payroll history %1` shows what the journal holds")
        .arg(run)
        .arg(path_);
}

// `where` is pasted into the SQL text, so it must be one of the fixed clauses below, while
// `values` bind to its numbered parameters. SQLite failures become a read error naming the
// journal.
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

// All runs, newest first.
std::vector<JournalRun> PostingJournal::runs() const {
    return selectRuns(QStringLiteral("ORDER BY run DESC"), {});
}

// Pending runs, oldest first.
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

// Applied runs of the file with this hash. Undo runs are left out by the "undoes IS NULL" test,
// and a run that was later undone carries the state 'undone', so it no longer matches.
std::vector<JournalRun> PostingJournal::appliedRunsOfFile(const QString& sha256) const {
    return selectRuns(
        QStringLiteral("WHERE state = 'applied' AND undoes IS NULL AND sha256 = ?1 ORDER BY run"),
        {sha256});
}

// The pending undo of the run, if any; if there are several, the first one the query returns.
std::optional<JournalRun> PostingJournal::pendingUndoOf(std::int64_t run) const {
    std::vector<JournalRun> found =
        selectRuns(QStringLiteral("WHERE state = 'pending' AND undoes = ?1"), {qint64{run}});
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

// The lines of one run in line order, with the change columns starting at column 0.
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

// Posted lines of applied runs started after `since`, ordered by run and then line. The test
// compares the stored UTC text, which orders like the times themselves. An invalid `since` becomes
// empty text, so every run with a start time qualifies.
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
