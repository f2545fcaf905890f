#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quelm {
class ByteRangeLockFile;
class SqliteConnection;
}  // namespace quelm

namespace quelm::link {

// Where a run stands. A run is recorded as pending, with every line's before and after values,
// before the company is touched, and becomes applied or not applied once the company has (or has
// not) taken it; an applied run later taken back by an undo is undone.
enum class RunState { Pending, Applied, NotApplied, Undone };

QString runStateName(RunState state);

// What happened to one line of a run. A planned line still to be posted is Pending; the journal
// records it as Posted, the outcome it has once the run is applied (the run's state says whether
// it was).
enum class LineOutcome { Pending, Posted, Refused, NotPosted };

QString lineOutcomeName(LineOutcome outcome);

// One line of a run: the payment line it sets and its values before and after (pay period 0).
// A line refused before it reached a payment line has no employee or position.
struct JournalChange {
    int line = 0;  // from 1, in the export file (an undo: the undone run's line)
    QString worksNumber;
    std::optional<std::int32_t> employee;  // the employee's reference
    std::int32_t employeeIndex = -1;       // cursor index when the run was made
    QString employeeName;
    std::int32_t position = -1;  // payment line position; -1 when refused before one was found
    std::int32_t paymentReference = 0;
    double hoursBefore = 0;
    double hoursAfter = 0;
    double rateBefore = 0;
    double rateAfter = 0;
    LineOutcome outcome = LineOutcome::Pending;
    QString refusal;

    bool setsPaymentLine() const { return position >= 0; }
};

struct JournalRun {
    std::int64_t run = 0;
    RunState state = RunState::Pending;
    // The run an undo takes back; 0 for a run that posts a file.
    std::int64_t undoes = 0;
    QDateTime started;
    QDateTime ended;
    QString systemUser;
    QString payrollUser;
    QString program;
    QString file;
    std::int64_t fileSize = 0;
    QString sha256;
    QStringList warnings;  // the stale-file warnings the run was posted with
    // The period and dates of the file, as the export that handed it over said them; empty when
    // the run was not handed its file by the command line's export.
    QString period;
    int lines = 0;  // lines recorded (filled when read)
};

// A run this program starts now for the payroll user: when, the system user and the program.
JournalRun runStartedNow(const QString& payrollUser);

// The posting journal of one payroll company: an SQLite file beside the company
// (docs/posting-journal.md). Failures throw quelm::Error naming the file and what to do.
class PostingJournal {
public:
    // "payroll.mdb" keeps its journal in "payroll.mdb.postings", beside the real file: a company
    // reached through a symbolic link has the same journal as through its own name.
    static QString pathFor(const QString& company);
    // The lock file beside the journal whose bytes stand for its runs: a program holds its run's
    // byte from recording the run until it ends it, so no one settles a run still being made.
    static QString runLocksPathFor(const QString& company);

    // Renames the journal of a company being replaced by a new one to "<journal>.<UTC time>",
    // so that the new company starts a journal of its own and the old runs stay readable.
    // Returns the new name; empty when the company had no journal.
    static QString keepAside(const QString& company);

    // Opens the company's journal, making it on the company's first run. A file that cannot be
    // made or written, is not a journal, is corrupt, comes from a newer version or belongs to
    // another company is refused.
    static std::unique_ptr<PostingJournal> open(const QString& company);
    // The journal of the company if it has one, else null; checked as open checks it.
    static std::unique_ptr<PostingJournal> openIfPresent(const QString& company);

    ~PostingJournal();
    PostingJournal(const PostingJournal&) = delete;
    PostingJournal& operator=(const PostingJournal&) = delete;

    const QString& path() const { return path_; }

    // Records a run as pending with all its lines, durably, and returns its number. This
    // program holds the run (see isLive) until finish, or until the journal object goes.
    std::int64_t recordPending(JournalRun run, const std::vector<JournalChange>& changes);
    // Ends a pending run, durably and in one step: applied, the lines up to `linesProcessed` (in
    // file order) not refused at posting stay posted and the later ones become not posted; not
    // applied, none is posted. Only the lines whose outcome changes are written. An applied undo
    // marks the run it takes back undone, and so on down a chain of undos: an undone undo puts
    // its run back in force, which takes back the run that one undid, and so on.
    // False, changing nothing, when the run was no longer pending (another program settled it).
    [[nodiscard]] bool finish(std::int64_t run, RunState state, int linesProcessed,
                              const QHash<int, QString>& refusedAtPosting);
    // The text for a run that `finish` found no longer pending.
    QString noLongerPendingText(std::int64_t run) const;
    // True while a program (this one included) is still making the pending run: it must not be
    // settled. A run left pending by a program that ended is not live.
    bool isLive(std::int64_t run) const;

    // Newest first.
    std::vector<JournalRun> runs() const;
    // The runs still pending, oldest first: what opening the journal settles, read without
    // going through every run a long-kept journal holds.
    std::vector<JournalRun> pendingRuns() const;
    std::optional<JournalRun> run(std::int64_t run) const;
    std::vector<JournalChange> changes(std::int64_t run) const;
    // Posted changes of applied runs started after `since`, oldest run first.
    std::vector<std::pair<std::int64_t, JournalChange>> appliedChangesSince(
        const QDateTime& since) const;
    // The applied runs that posted a file with this SHA-256, oldest first (undos, which carry
    // their run's file, are not among them).
    std::vector<JournalRun> appliedRunsOfFile(const QString& sha256) const;
    // A pending undo of `run`, if there is one: the run is being taken back.
    std::optional<JournalRun> pendingUndoOf(std::int64_t run) const;

private:
    PostingJournal(QString path, std::unique_ptr<SqliteConnection> connection);
    static std::unique_ptr<PostingJournal> openAt(const QString& company, bool create);
    // Makes the journal in a new file beside `path` and moves it into place in one step, so that
    // a journal is never seen half made; a journal another program made meanwhile is kept.
    static void create(const QString& path, const QString& company);
    void check(const QString& company);
    // Brings a journal of an older layout to this one, in one transaction.
    void upgradeLayout();
    void setState(std::int64_t run, RunState state);
    // Gives the run the state, and the runs down its chain of undos theirs.
    void setChainState(std::int64_t run, RunState state);
    ByteRangeLockFile& runLocks() const;
    static QString runLocksPathOf(const QString& journal) {
        return journal + QStringLiteral(".lck");
    }
    // Ends this program's hold of the run.
    void release(std::int64_t run) noexcept;
    std::vector<JournalRun> selectRuns(const QString& where, const QVariantList& values) const;
    [[noreturn]] void fail(const QString& what, const QString& todo) const;

    QString path_;
    std::unique_ptr<SqliteConnection> connection_;
    mutable std::unique_ptr<ByteRangeLockFile> runLocks_;
    QSet<std::int64_t> ownRuns_;  // pending runs this object recorded and holds
};

}  // namespace quelm::link
