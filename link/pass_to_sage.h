#pragma once

#include "link/employee_list.h"
#include "link/line_parser.h"
#include "link/payroll_access.h"
#include "link/posting_journal.h"
#include "link/run_preview.h"
#include "platform/payroll_objects/connection_factory.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quelm {
class MessageSeam;
class Registry;
}  // namespace quelm

namespace quelm::link {

class RunView;

// What a run is given by its creator: where it speaks to the user, its window (or console), how
// it reaches the payroll data objects, and the registry its settings live in.
struct RunSeams {
    MessageSeam& messages;
    RunView& view;
    payroll::ConnectionFactory connectionFactory;
    Registry& registry;
};

// How a run ended, for callers that report it (the command line's exit status).
struct RunOutcome {
    bool stoppedByError = false;  // an error box was shown
    bool cancelled = false;       // the user cancelled before the last line
    QStringList refusedLines;     // the error list, in order
    QStringList warnings;         // lines posted but worth a look (one payment line set twice)
    int lineCount = 0;            // lines of the export file, once it was read
    int linesChecked = 0;         // lines read and checked before posting
    int badLine = 0;              // the line (from 1) whose value stopped the check; 0 none
    int linesProcessed = 0;       // lines handed to the payroll, posted or refused
    int linesPosted = 0;          // lines the payroll took without a refusal
    // The stale-file warnings, given before posting (see docs/posting-journal.md).
    QStringList staleWarnings;
    bool declined = false;        // the user chose not to post a stale file
    std::int64_t journalRun = 0;  // the run's number in the posting journal; 0 when not recorded
    RunPreview preview;           // what a preview found
};

// Asked with the stale-file warnings before anything is posted; false leaves the company as it
// is. The run window and the command line set one; without one the run goes on and the journal
// keeps the warnings.
using StaleQuestion = std::function<bool(const QStringList& warnings)>;

// The refusal of a line whose works number may stand for more than one employee, or for one only
// through a character the export file writes as '?'.
QString unsureMatchText(const QString& worksNumber,
                        const std::vector<const TSageEmployee*>& candidates);

// One pass-hours run: the state of the run window TSageProgressFrm and the run's steps. The run
// window and the command line drive the same object through RunView and the message seam.
class PassToSageRun {
public:
    explicit PassToSageRun(RunSeams seams);
    ~PassToSageRun();
    PassToSageRun(const PassToSageRun&) = delete;
    PassToSageRun& operator=(const PassToSageRun&) = delete;

    // PassHoursToSage: checks the library and settings, reads and checks the whole file, connects,
    // posts every line and shuts down. Every outcome reaches the user through the seams; nothing
    // is thrown.
    RunOutcome PassHoursToSage(const QString& dataFile);
    // The same run up to posting, reading the company only: the outcome's preview says what each
    // line would do. Nothing is stored and nothing is held longer than a read.
    RunOutcome PreviewHours(const QString& dataFile);
    // `waitsForAnswer`: the question waits for a person, so it is asked without holding the
    // company; otherwise (a script's yes) it is answered at once, under the run lock.
    void setStaleQuestion(StaleQuestion question, bool waitsForAnswer) {
        staleQuestion_ = std::move(question);
        questionWaits_ = waitsForAnswer;
    }
    // The period and dates the file holds, as the export that wrote it says them: the journal
    // records them with the run.
    void setFilePeriod(QString period) { filePeriod_ = std::move(period); }
    // Posts without working out the before values and without recording the run: only for
    // measuring what the journal costs (bench/pass_hours_bench); no program posts this way.
    void leaveOutJournalForMeasuring() { journalled_ = false; }

    // CancelBtnClick: the line being posted finishes, later lines are not posted.
    void CancelBtnClick();
    // The user closes the run window by its title bar. While the run still needs the window this
    // acts as Cancel and returns false (the window stays until the run closes it); otherwise true.
    bool closeRequestedByUser();

private:
    RunOutcome run(const QString& dataFile);
    void FormCreate();
    void runSteps(const QString& dataFile);
    void postAndShutDown();
    // Reads the employees and plans every line as the company stands now, with its warnings.
    void planRun();
    // Takes the company for this run's writes (not with Debug: see takeCompany).
    void takeCompany();
    static bool hasUnseen(const QStringList& warnings, const QStringList& seen);
    // True when the run goes on: no warning the user was not asked about, no one to ask, or the
    // user said yes (the warnings are then taken).
    bool userTakes(const QStringList& warnings, QStringList& accepted);
    bool ReadSettings();
    void readInputFile();
    // Size, last write and SHA-256 of the export file, for the journal.
    void noteInputFile();
    void Connect();
    void BuildEmployeeList();
    int CountLines();
    void ProcessFile();
    // The employee the line went to; null when it was refused before reaching one.
    const TSageEmployee* postLine(const ParsedLine& line);
    // Warns when the payment line was already set by an earlier line (from 1) of this run.
    void noteSetting(const TSageEmployee& employee, const ParsedLine& line, int lineNumber);
    void showErrorList();
    // What each line would do, read through the data objects before anything is written.
    std::vector<JournalChange> planLines();
    RunPreview previewOf(const std::vector<JournalChange>& plan);
    QStringList staleWarnings(const std::vector<JournalChange>& plan) const;
    // Records the plan in the journal as a pending run, with its warnings.
    void recordRun(const std::vector<JournalChange>& plan);
    void finishJournal(RunState state);
    void endPosting();
    void Shutdown();
    void FreeEmployeeList();
    void closeRunWindow();
    void FormClose();
    void DebugMessage(const QString& text);
    void SetStatus(const QString& text);
    void showError(const QString& text);

    RunSeams seams_;
    PayrollAccess payroll_;

    QString dataFile_;
    QString databasePath_;
    QString userName_;
    QString filePeriod_;
    QString password_;
    FieldPositions positions_;
    bool cancelled_ = false;
    bool companyPay_ = false;
    bool defaultRates_ = true;
    bool debug_ = false;
    bool windowInUse_ = false;
    bool preview_ = false;
    bool journalled_ = true;
    StaleQuestion staleQuestion_;
    bool questionWaits_ = false;
    std::unique_ptr<PostingJournal> journal_;
    QDateTime started_;
    std::int64_t fileSize_ = 0;
    QDateTime fileWritten_;
    QString sha256_;
    QHash<int, QString> refusedAtPosting_;
    std::vector<JournalChange> plan_;
    std::unique_ptr<EmployeeList> employees_;

    QStringList lines_;
    std::vector<ParsedLine> parsedLines_;
    QStringList errors_;
    // Employee index and rate number of each payment line set so far, to the line that set it.
    QHash<QPair<std::int32_t, std::int16_t>, int> lineSetting_;
    RunOutcome outcome_;
};

}  // namespace quelm::link
