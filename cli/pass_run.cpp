/*
 * Runs a link::PassToSageRun from the console. A ConsoleRunView stands in for the run's window, a
 * PassConsoleSeam stands in for its message boxes, and InterruptAsCancel turns Ctrl-C into the
 * run's Cancel click while the run lasts. runPass checks any error list target first, builds these
 * three around the run, and posts or previews the file. It then turns the run's outcome into a
 * PassResult with an exit status and a reason. A stopped run gets extra context after the last
 * error box, and the summary goes either to stderr as one line or to stdout as JSON.
 */
#include "cli/pass_run.h"

#include "cli/commands.h"
#include "cli/default_company_note.h"
#include "cli/output_target.h"
#include "cli/pass_preview.h"
#include "cli/terminal_question.h"
#include "common/error.h"
#include "common/printable_text.h"
#include "link/error_list_file.h"
#include "link/link_settings.h"
#include "link/pass_to_sage.h"
#include "link/posting_journal.h"
#include "link/run_view.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"
#include "platform/ui/console_message_seam.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextStream>

#include <algorithm>
#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace quelm::cli {

namespace {

// Set only by the signal handler and reset by InterruptAsCancel; PassConsoleSeam reads it while
// the run processes messages.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

// Status lines and, on a terminal, a progress line on stderr; the error list on stdout unless it
// goes into the JSON summary.
class ConsoleRunView : public link::RunView {
public:
    explicit ConsoleRunView(bool listErrors)
        : err_(stderr),
          out_(stdout),
          showProgress_(isatty(STDERR_FILENO) == 1),
          listErrors_(listErrors) {}

    void showWindow() override {}
    void setStatus(const QString& text) override {
        endProgressLine();
        err_ << text << Qt::endl;
    }
    void setProgressMaximum(int maximum) override { maximum_ = maximum; }
    void setProgressPosition(int position) override { position_ = position; }
    void stepProgress() override {
        ++position_;
        // Integer percent of the lines done, or 100 when no maximum was set. With 400 lines, step
        // 3 gives 0 and step 4 gives 1, so the line is rewritten at most once per percent rather
        // than once per line.
        const int percent = maximum_ > 0 ? position_ * 100 / maximum_ : 100;
        if (showProgress_ && percent != shownPercent_) {
            // The carriage return rewrites the same terminal line; when stderr is not a terminal,
            // nothing is drawn at all.
            err_ << '\r' << position_ << " of " << maximum_ << " lines" << Qt::flush;
            shownPercent_ = percent;
            progressLineOpen_ = true;
        }
    }
    void showErrors(const QStringList& errors) override {
        endProgressLine();
        // In JSON mode the refused lines go into the summary object, so they are not also listed
        // on stdout.
        if (!listErrors_) {
            return;
        }
        for (const QString& error : errors) {
            out_ << printableText(error) << '\n';
        }
        out_.flush();
    }
    void closeWindow() override { endProgressLine(); }

    // Whatever is printed next starts on a line of its own.
    void endProgressLine() {
        if (progressLineOpen_) {
            err_ << Qt::endl;
            progressLineOpen_ = false;
            // Resetting the shown percent makes the next step redraw the progress line even if its
            // percent has not changed.
            shownPercent_ = -1;
        }
    }

private:
    QTextStream err_;
    QTextStream out_;
    bool showProgress_;
    bool listErrors_;
    bool progressLineOpen_ = false;
    int maximum_ = 0;
    int position_ = 0;
    int shownPercent_ = -1;
};

// Boxes as lines on stderr; an interrupt reaches the run where a window's Cancel click would.
class PassConsoleSeam : public ConsoleMessageSeam {
public:
    explicit PassConsoleSeam(ConsoleRunView& view) : view_(view) {}

    void setRun(link::PassToSageRun* run) { run_ = run; }
    // The text of the last error box, to add context after it.
    const QString& lastError() const { return lastError_; }

    // Ends any open progress line so the box text starts on a fresh line. Only error boxes are
    // remembered, and they later supply the PassResult reason.
    MessageButton show(const Message& message) override {
        view_.endProgressLine();
        if (message.kind == MessageKind::Error) {
            lastError_ = message.text;
        }
        return ConsoleMessageSeam::show(message);
    }
    void processPendingMessages() override {
        ConsoleMessageSeam::processPendingMessages();
        // The flag stays set after a Ctrl-C, so every later call repeats the cancel. Before setRun
        // the pointer is null and an interrupt is not passed on.
        if (interrupted != 0 && run_ != nullptr) {
            run_->CancelBtnClick();
        }
    }

private:
    ConsoleRunView& view_;
    link::PassToSageRun* run_ = nullptr;
    QString lastError_;
};

// While this lives, Ctrl-C cancels the run at the next line; a second one ends the program at
// once.
class InterruptAsCancel {
public:
    InterruptAsCancel() {
        interrupted = 0;
        struct sigaction action = {};
        action.sa_handler = onInterrupt;
        // SA_RESETHAND restores the default action after the first delivery, so a second Ctrl-C
        // terminates the process instead of reaching onInterrupt.
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptAsCancel() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptAsCancel(const InterruptAsCancel&) = delete;
    InterruptAsCancel& operator=(const InterruptAsCancel&) = delete;

private:
    struct sigaction previous_ = {};
};

QString databaseOf(const Registry& registry) {
    try {
        return readRunSettings(registry).dbFile;
    } catch (const Error&) {
        return QString();  // the run reports unreadable settings itself
    }
}

// The stale-file warnings on stderr; on a terminal, unless told yes, the user decides.
bool confirmStaleFile(const QStringList& warnings, bool assumeYes) {
    QTextStream err(stderr);
    for (const QString& warning : warnings) {
        err << printableText(warning) << '\n';
    }
    err.flush();
    // The run's status lines came before: say that the answer still decides everything.
    return !userCanAnswer(assumeYes) ||
           userSaysYes(QStringLiteral("Nothing has been posted yet. Post this file anyway?"));
}

// What a user needs after the run's own error text to act on it.
void printContext(QTextStream& err, const link::RunOutcome& outcome, const QString& lastError,
                  const QString& exportFile, const Registry& registry) {
    // Exact match on the run's error box text; the hint names where the database path came from.
    if (lastError == QLatin1String("Database not found")) {
        const QString database = databaseOf(registry);
        err << "  the database '" << printableText(database)
            << "' is DBFile of the link settings in "
            << printableText(registry.hiveFile(Hive::CurrentUser)) << '\n';
        if (const QString note = defaultCompanyNote(database); !note.isEmpty()) {
            err << note << '\n';
        }
    }
    // Each hint is independent. With badLine 5, lineCount 12, linesChecked 4 and linesProcessed 0,
    // both the line hint and "4 of 12 lines checked, none posted" are printed.
    if (outcome.badLine > 0) {
        err << "  in " << printableText(exportFile) << ", line " << outcome.badLine << '\n';
    }
    if (outcome.lineCount > 0 && outcome.linesProcessed == 0) {
        err << "  " << outcome.linesChecked << " of " << outcome.lineCount
            << " lines checked, none posted\n";
    }
}

// A preview prints what the run would do: the lines, what they leave, the summary.
PassResult reportPreview(const QString& exportFile, const link::RunOutcome& outcome,
                         const QString& lastError, bool json) {
    PassResult result;
    result.file = QFileInfo(exportFile).absoluteFilePath();
    result.lines = outcome.lineCount;
    result.stopped = outcome.stoppedByError;
    result.staleWarnings = outcome.staleWarnings;
    const bool refusals =
        std::any_of(outcome.preview.lines.cbegin(), outcome.preview.lines.cend(),
                    [](const link::JournalChange& line) { return !line.setsPaymentLine(); });
    // A stopped preview is kStopped. Otherwise any line without a payment line makes
    // kDoneWithRefusals, and none gives kDone.
    result.exitStatus = outcome.stoppedByError ? kStopped : refusals ? kDoneWithRefusals : kDone;
    if (outcome.stoppedByError) {
        result.reason = lastError;
        // When the run stopped, nothing of the preview is printed, and the result carries the last
        // error text as its reason.
        return result;
    }
    QTextStream out(stdout);
    if (json) {
        QJsonObject object = previewJson(outcome.preview);
        // In JSON the stale warnings join the preview object; in text they go to stderr after the
        // preview on stdout.
        object.insert(QStringLiteral("stale_warnings"),
                      QJsonArray::fromStringList(outcome.staleWarnings));
        out << QJsonDocument(object).toJson(QJsonDocument::Compact) << Qt::endl;
        return result;
    }
    printPreview(out, outcome.preview);
    QTextStream err(stderr);
    for (const QString& warning : outcome.staleWarnings) {
        err << printableText(warning) << '\n';
    }
    err << "pass: dry run, nothing stored, " << printableText(result.file) << Qt::endl;
    return result;
}

}  // namespace

QJsonObject passJson(const PassResult& result) {
    return {{QStringLiteral("file"), result.file},
            {QStringLiteral("lines"), result.lines},
            {QStringLiteral("checked"), result.checked},
            {QStringLiteral("posted"), result.posted},
            {QStringLiteral("refused"), result.refused},
            {QStringLiteral("refused_lines"), QJsonArray::fromStringList(result.refusedLines)},
            {QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings)},
            {QStringLiteral("stale_warnings"), QJsonArray::fromStringList(result.staleWarnings)},
            {QStringLiteral("cancelled"), result.cancelled},
            {QStringLiteral("stopped"), result.stopped},
            {QStringLiteral("reason"),
             result.reason.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(result.reason)},
            {QStringLiteral("exit_status"), result.exitStatus}};
}

void checkErrorListTarget(const QString& out, const QString& exportFile) {
    const Registry registry = Registry::fromEnvironment();
    // The export file is passed as a named target the list must not overwrite, alongside the
    // database path taken from the link settings.
    checkOutputTarget(QStringLiteral("--save-errors"), out,
                      {exportFile, QStringLiteral("the export file being passed")},
                      databaseOf(registry), registry);
}

PassResult runPass(const QString& exportFile, const PassOptions& options) {
    Registry registry = Registry::fromEnvironment();
    if (!options.saveErrorsTo.isEmpty()) {
        checkErrorListTarget(options.saveErrorsTo, exportFile);
    }
    ConsoleRunView view(!options.json);
    PassConsoleSeam messages(view);
    link::PassToSageRun run({messages, view, payroll::storeConnectionFactory(), registry});
    // The seam is built before the run because the run holds it, so the run's address can only be
    // given to the seam afterwards.
    messages.setRun(&run);
    run.setFilePeriod(options.filePeriod);
    // The lambda holds options by reference, which is enough because the run finishes within this
    // call.
    run.setStaleQuestion(
        [&options](const QStringList& warnings) {
            return confirmStaleFile(warnings, options.assumeYes);
        },
        userCanAnswer(options.assumeYes));
    link::RunOutcome outcome;
    {
        // The handler is installed only around the posting or preview. It is restored before any
        // reporting, so Ctrl-C while the summary is printed acts as usual.
        InterruptAsCancel interruptAsCancel;
        outcome = options.dryRun ? run.PreviewHours(exportFile) : run.PassHoursToSage(exportFile);
    }
    // A dry run returns here, before any error list is saved or a posting summary printed.
    if (options.dryRun) {
        return reportPreview(exportFile, outcome, messages.lastError(), options.json);
    }
    if (!options.saveErrorsTo.isEmpty()) {
        // The saved list holds the refused lines followed by the warnings.
        link::saveErrorList(options.saveErrorsTo, outcome.refusedLines + outcome.warnings);
    }

    PassResult result;
    result.file = QFileInfo(exportFile).absoluteFilePath();
    result.lines = outcome.lineCount;
    result.checked = outcome.linesChecked;
    result.posted = outcome.linesPosted;
    result.refused = static_cast<int>(outcome.refusedLines.size());
    result.refusedLines = outcome.refusedLines;
    result.warnings = outcome.warnings;
    result.staleWarnings = outcome.staleWarnings;
    result.cancelled = outcome.cancelled;
    result.stopped = outcome.stoppedByError;
    // A stop or cancel is kStopped, a clean run is kDone, and any refused line gives
    // kDoneWithRefusals.
    result.exitStatus = outcome.stoppedByError || outcome.cancelled ? kStopped
                        : outcome.refusedLines.isEmpty()            ? kDone
                                                                    : kDoneWithRefusals;
    const QString& file = result.file;
    QTextStream err(stderr);
    if (outcome.stoppedByError) {
        result.reason = messages.lastError();
        printContext(err, outcome, messages.lastError(), file, registry);
    }
    // A declined stale file forces kStopped. When several of these blocks apply, the later block's
    // reason overwrites the earlier one, so a cancel wins.
    if (outcome.declined) {
        result.exitStatus = kStopped;
        result.reason = QStringLiteral(
            "nothing posted: you answered no to posting this file (see the warnings above)");
        err << "error: " << result.reason << '\n';
    }
    if (outcome.cancelled) {
        result.reason = QStringLiteral("cancelled after %1 of %2 lines")
                            .arg(outcome.linesProcessed)
                            .arg(outcome.lineCount);
        err << "error: " << result.reason << '\n';
    }
    if (options.json && options.printJson) {
        QTextStream(stdout) << QJsonDocument(passJson(result)).toJson(QJsonDocument::Compact)
                            << Qt::endl;
    } else if (!options.json) {
        // The text summary is one stderr line. For example, 1 posted, 2 refused and 0 warnings
        // gives "pass: 1 line posted, 2 refused, " followed by the file path; the warnings part is
        // left out when there are none.
        err << "pass: " << result.posted << (result.posted == 1 ? " line" : " lines") << " posted, "
            << result.refused << " refused, ";
        if (const auto warnings = outcome.warnings.size(); warnings > 0) {
            err << warnings << (warnings == 1 ? " warning, " : " warnings, ");
        }
        err << printableText(file) << '\n';
    }
    err.flush();
    return result;
}

}  // namespace quelm::cli
