/*
 * Implements the history and undo commands over a JournalSession opened from the environment's
 * registry and the payroll store's connection factory. history reads the journal's runs, works out
 * which applied runs the company no longer holds, and prints the run list or one run's changes as
 * text or compact JSON, or writes one run's report as a PDF once checkOutputTarget accepts the
 * file. undo, when a terminal can answer, first calls undoRun as a dry run, shows its lines and
 * asks. The real undoRun then gets an approval that compares its fresh result with what was shown.
 * The text and JSON helpers are shared by both commands' outputs.
 */
#include "cli/journal_commands.h"

#include "cli/command_line.h"
#include "cli/output_target.h"
#include "cli/run_report_pdf.h"
#include "cli/terminal_question.h"
#include "common/error.h"
#include "common/figure_text.h"
#include "common/printable_text.h"
#include "link/journal_effects.h"
#include "link/journal_session.h"
#include "link/run_report.h"
#include "link/undo_run.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace quelm::cli {

namespace {

using link::JournalChange;
using link::JournalRun;
using link::LineEffect;
using link::RunState;

// Reads the optional RUN word. No word gives nullopt, which history takes as "list all runs" and
// undo passes on to undoRun for its default run. More than one word, a word that is not a whole
// number ("12a") and zero or negative numbers all go to line.refuse; "12" gives 12.
std::optional<std::int64_t> runNumber(const CommandLine& line) {
    const QStringList words = line.positional();
    if (words.isEmpty()) {
        return std::nullopt;
    }
    if (words.size() > 1) {
        line.refuse(QStringLiteral("one run at most"));
    }
    bool ok = false;
    const qlonglong run = words.front().toLongLong(&ok);
    if (!ok || run <= 0) {
        line.refuse(QStringLiteral("RUN must be a run number, as history lists them"));
    }
    return run;
}

// Applied runs whose values the company no longer holds on some payment line they were the last
// to set: a company restored from a backup older than them, or changed by hand.
QSet<std::int64_t> runsNoLongerHeld(link::JournalSession& session,
                                    const std::vector<JournalRun>& runs) {
    // Keyed by (employee, position). The value is the run, and its effect, that was the last
    // applied run to set that payment line.
    QHash<QPair<std::int32_t, std::int32_t>, std::pair<std::int64_t, LineEffect>> lastSet;
    // The runs arrive newest first, so walking them in reverse goes oldest to newest.
    // QHash::insert replaces an existing key, so the newest applied run is what stays for each
    // line.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // Runs that are not Applied (for example undone ones) do not count as setting anything.
        if (run->state != RunState::Applied) {
            continue;
        }
        // Only Posted lines actually wrote a value; refused or skipped lines set nothing.
        for (const LineEffect& effect :
             effectsOf(session.journal()->changes(run->run), link::LineOutcome::Posted)) {
            lastSet.insert(qMakePair(effect.employee, effect.position), {run->run, effect});
        }
    }
    QSet<std::int64_t> notHeld;
    // Each payment line is checked once, against its last setter only. A run whose lines were all
    // set again by newer applied runs is never checked, so it counts as held.
    for (const auto& [run, effect] : std::as_const(lastSet)) {
        const std::optional<link::HeldValue> held = heldValue(session.payroll(), effect);
        // A line the company no longer has at all (no held value) also marks its run as not held.
        if (!held || !effect.holdsAfter(held->hours, held->rate)) {
            notHeld.insert(run);
        }
    }
    return notHeld;
}

// Times use ISO with milliseconds, as stored rather than in local time. The 64-bit numbers go
// through qint64 for QJsonValue. A zero undoes and an empty period become JSON null, so a reader
// can tell "none" apart from a value.
QJsonObject runJson(const JournalRun& run, bool held) {
    return {{QStringLiteral("run"), static_cast<qint64>(run.run)},
            {QStringLiteral("state"), link::runStateName(run.state)},
            {QStringLiteral("started"), run.started.toString(Qt::ISODateWithMs)},
            {QStringLiteral("ended"), run.ended.toString(Qt::ISODateWithMs)},
            {QStringLiteral("user"), run.systemUser},
            {QStringLiteral("payroll_user"), run.payrollUser},
            {QStringLiteral("program"), run.program},
            {QStringLiteral("file"), run.file},
            {QStringLiteral("size"), static_cast<qint64>(run.fileSize)},
            {QStringLiteral("sha256"), run.sha256},
            {QStringLiteral("lines"), run.lines},
            {QStringLiteral("undoes"),
             run.undoes == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(qint64{run.undoes})},
            {QStringLiteral("warnings"), QJsonArray::fromStringList(run.warnings)},
            {QStringLiteral("period"),
             run.period.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(run.period)},
            {QStringLiteral("held"), held}};
}

// The "refused" key appears only when the change has a refusal. The employee, payment and
// before/after figures appear only for changes that set a payment line.
QJsonObject changeJson(const JournalChange& change) {
    QJsonObject object{{QStringLiteral("line"), change.line},
                       {QStringLiteral("outcome"), link::lineOutcomeName(change.outcome)}};
    if (!change.refusal.isEmpty()) {
        object.insert(QStringLiteral("refused"), change.refusal);
    }
    if (change.setsPaymentLine()) {
        object.insert(QStringLiteral("employee"), change.worksNumber);
        object.insert(QStringLiteral("payment"), change.paymentReference);
        object.insert(QStringLiteral("hours_before"), change.hoursBefore);
        object.insert(QStringLiteral("hours_after"), change.hoursAfter);
        object.insert(QStringLiteral("rate_before"), change.rateBefore);
        object.insert(QStringLiteral("rate_after"), change.rateAfter);
    }
    return object;
}

// Prints one text line per run. The start time is shown in local time without milliseconds. An
// undo run names the run it takes back in place of its file. Journal texts go through
// printableText before reaching the terminal.
void printRun(QTextStream& out, const JournalRun& run, bool held) {
    out << "run " << run.run << "  " << link::runStateName(run.state) << "  "
        << run.started.toLocalTime().toString(Qt::ISODate) << "  " << printableText(run.systemUser)
        << " as " << printableText(run.payrollUser) << "  " << printableText(run.program) << "  "
        << (run.undoes != 0 ? QStringLiteral("undo of run %1").arg(run.undoes)
                            : printableText(run.file))
        << "  " << run.lines << " lines";
    if (!held) {
        out << "  (the company no longer holds it)";
    }
    out << '\n';
}

// Prints the run's file details, period and warnings, then one line per change, in the order the
// journal gives them.
void printChanges(QTextStream& out, const JournalRun& run,
                  const std::vector<JournalChange>& changes) {
    out << "file " << printableText(run.file) << ", " << run.fileSize << " bytes, SHA-256 "
        << run.sha256 << '\n';
    if (!run.period.isEmpty()) {
        out << printableText(run.period) << '\n';  // "period 37 (Weekly), ..." as exported
    }
    for (const QString& warning : run.warnings) {
        out << printableText(warning) << '\n';
    }
    for (const JournalChange& change : changes) {
        out << "line " << change.line << ": " << link::lineOutcomeName(change.outcome);
        if (change.setsPaymentLine()) {
            out << ", employee " << printableText(change.worksNumber) << ", payment "
                << change.paymentReference << ": hours " << figureText(change.hoursBefore) << " -> "
                << figureText(change.hoursAfter) << ", rate " << figureText(change.rateBefore)
                << " -> " << figureText(change.rateAfter);
        }
        if (!change.refusal.isEmpty()) {
            out << ": " << printableText(change.refusal);
        }
        out << '\n';
    }
}

}  // namespace

// Runs the history command. Whatever the mode, the held check covers all runs, because whether one
// run is held depends on newer runs that set the same lines.
int runHistoryCommand(const QStringList& arguments) {
    CommandLine line(kHistoryUsage);
    line.addOption(QStringLiteral("json"), QStringLiteral("print the runs as one JSON object"));
    line.addOption(QStringLiteral("pdf"), QStringLiteral("write the run's report as a PDF"),
                   QStringLiteral("FILE"));
    line.addOption(QStringLiteral("page-size"),
                   QStringLiteral("the report's paper, a4 or letter (default: the locale's)"),
                   QStringLiteral("SIZE"));
    // When parse reports false, the command ends with kDone without opening the company.
    if (!line.parse(arguments)) {
        return kDone;
    }
    const std::optional<std::int64_t> wanted = runNumber(line);
    const bool json = line.isSet(QStringLiteral("json"));
    const QString pdf = line.value(QStringLiteral("pdf"));
    // An empty --page-size asks reportPageSize for the default. A value it does not know gives
    // nullopt, which is refused below.
    const std::optional<QPageSize> pageSize =
        reportPageSize(line.value(QStringLiteral("page-size")));
    // --pdf is refused with an empty name, without a RUN, or together with --json.
    if (line.isSet(QStringLiteral("pdf")) && (pdf.isEmpty() || !wanted || json)) {
        line.refuse(QStringLiteral("--pdf needs a file name and a RUN, without --json"));
    }
    if (!pageSize) {
        line.refuse(QStringLiteral("--page-size is a4 or letter"));
    }
    const Registry registry = Registry::fromEnvironment();
    link::JournalSession session(registry, payroll::storeConnectionFactory());
    QTextStream out(stdout);
    // A session without a journal lists no runs instead of failing. A wanted run then ends in the
    // "There is no run" error.
    const std::vector<JournalRun> runs =
        session.journal() != nullptr ? session.journal()->runs() : std::vector<JournalRun>{};
    const QSet<std::int64_t> notHeld = runsNoLongerHeld(session, runs);
    if (wanted) {
        const std::optional<JournalRun> run =
            session.journal() != nullptr ? session.journal()->run(*wanted) : std::nullopt;
        if (!run) {
            throw Error(QStringLiteral("There is no run %1 in the posting journal of %2")
                            .arg(*wanted)
                            .arg(session.company()));
        }
        const std::vector<JournalChange> changes = session.journal()->changes(*wanted);
        // The target is checked before anything is written. The run's own export file is passed as
        // the file to protect, so the report cannot replace it. The confirmation goes to stderr,
        // leaving stdout empty.
        if (!pdf.isEmpty()) {
            checkOutputTarget(
                QStringLiteral("--pdf"), pdf,
                {run->file, QStringLiteral("the export file of run %1").arg(run->run)},
                session.company(), registry);
            writeReportPdf(link::runReportHtml(*run, changes, session.company()),
                           {pdf, QStringLiteral("Posting run %1").arg(run->run), *pageSize,
                            session.company()});
            QTextStream(stderr) << "history: report of run " << run->run << " written to "
                                << printableText(pdf) << " (" << pageSize->name() << ')'
                                << Qt::endl;
        } else if (json) {
            // One compact JSON object: the run's fields, plus a "changes" array in journal order.
            QJsonObject object = runJson(*run, !notHeld.contains(run->run));
            QJsonArray lines;
            for (const JournalChange& change : changes) {
                lines.append(changeJson(change));
            }
            object.insert(QStringLiteral("changes"), lines);
            out << QJsonDocument(object).toJson(QJsonDocument::Compact) << Qt::endl;
        } else {
            printRun(out, *run, !notHeld.contains(run->run));
            printChanges(out, *run, changes);
        }
        return kDone;
    }
    // With no RUN, all runs are printed, as one JSON object holding a "runs" array or as one text
    // line each.
    if (json) {
        QJsonArray list;
        for (const JournalRun& run : runs) {
            list.append(runJson(run, !notHeld.contains(run.run)));
        }
        out << QJsonDocument(QJsonObject{{QStringLiteral("runs"), list}})
                   .toJson(QJsonDocument::Compact)
            << Qt::endl;
    } else {
        for (const JournalRun& run : runs) {
            printRun(out, run, !notHeld.contains(run.run));
        }
    }
    return kDone;
}

namespace {

// hours_now and rate_now are the company's current values. The restored figures are the effect's
// before values, which the undo writes back.
QJsonObject undoLineJson(const link::UndoLine& undo) {
    const LineEffect& effect = undo.effect;
    QJsonObject object{{QStringLiteral("line"), effect.line},
                       {QStringLiteral("employee"), effect.worksNumber},
                       {QStringLiteral("payment"), effect.paymentReference},
                       {QStringLiteral("hours_now"), undo.hoursNow},
                       {QStringLiteral("rate_now"), undo.rateNow},
                       {QStringLiteral("hours_restored"), effect.hoursBefore},
                       {QStringLiteral("rate_restored"), effect.rateBefore}};
    if (!undo.refusal.isEmpty()) {
        object.insert(QStringLiteral("refused"), undo.refusal);
    }
    return object;
}

// Used both for the preview on stderr and for the result on stdout. A refused line shows its
// refusal instead of figures.
void printUndoLines(QTextStream& out, const link::UndoResult& result) {
    for (const link::UndoLine& undo : result.lines) {
        const LineEffect& effect = undo.effect;
        out << "line " << effect.line << ", employee " << printableText(effect.worksNumber)
            << ", payment " << effect.paymentReference << ": ";
        if (undo.refusal.isEmpty()) {
            out << "hours " << figureText(undo.hoursNow) << " -> " << figureText(effect.hoursBefore)
                << ", rate " << figureText(undo.rateNow) << " -> " << figureText(effect.rateBefore)
                << '\n';
        } else {
            out << "refused: " << printableText(undo.refusal) << '\n';
        }
    }
}

// Counts the lines carrying a refusal. The rest are the lines restored, or that would be restored.
int refusedLines(const link::UndoResult& result) {
    return static_cast<int>(
        std::count_if(result.lines.cbegin(), result.lines.cend(),
                      [](const link::UndoLine& undo) { return !undo.refusal.isEmpty(); }));
}

// The lines hold what the user was shown: same values now, same refusals.
bool sameAsShown(const link::UndoResult& shown, const link::UndoResult& now) {
    // The undone run must match. std::equal with four iterators also requires the same number of
    // lines. Each pair must agree, in order, on line number, current hours and rate, and refusal
    // text.
    return shown.undone == now.undone &&
           std::equal(shown.lines.cbegin(), shown.lines.cend(), now.lines.cbegin(),
                      now.lines.cend(), [](const link::UndoLine& a, const link::UndoLine& b) {
                          return a.effect.line == b.effect.line && a.hoursNow == b.hoursNow &&
                                 a.rateNow == b.rateNow && a.refusal == b.refusal;
                      });
}

// run is the run to undo; nullopt leaves the choice to undoRun. approve stays empty when no
// question was asked. declined is set when the user answered no.
struct AskedUndo {
    std::optional<std::int64_t> run;
    link::UndoApproval approve;
    bool declined = false;
};

// On a terminal the user sees what the undo would change and decides before anything is locked;
// the undo then goes ahead only if the company still holds what was shown.
AskedUndo askUser(link::JournalSession& session, std::optional<std::int64_t> wanted) {
    // A dry run locks and stores nothing, so the user may take as long as they like to answer.
    const link::UndoResult shown = link::undoRun(session, wanted, true);
    // This also covers a run with no lines. The resolved run number is still returned, and with no
    // approval the real undo goes ahead without comparing.
    if (shown.lines.size() == static_cast<std::size_t>(refusedLines(shown))) {
        return {shown.undone, {}, false};  // nothing would be restored: nothing to ask
    }
    QTextStream err(stderr);
    printUndoLines(err, shown);
    err.flush();  // the lines come before the question
    const bool yes = userSaysYes(
        QStringLiteral("Nothing has been changed yet. Undo run %1 as shown?").arg(shown.undone));
    // The returned run is shown.undone, so the real undo targets the run the user saw even when
    // RUN was left to the default. The lambda keeps its own copy of shown.
    return {shown.undone, [shown](const link::UndoResult& now) { return sameAsShown(shown, now); },
            !yes};
}

}  // namespace

// Runs the undo command. It asks only when the undo is real and userCanAnswer, given whether --yes
// was set, allows a question.
int runUndoCommand(const QStringList& arguments) {
    CommandLine line(kUndoUsage);
    line.addOption(QStringLiteral("dry-run"),
                   QStringLiteral("show what the undo would restore, storing nothing"));
    line.addOption(QStringLiteral("json"), QStringLiteral("print the result as one JSON object"));
    line.addOption(QStringLiteral("yes"),
                   QStringLiteral("undo without asking first (a terminal is otherwise asked)"));
    if (!line.parse(arguments)) {
        return kDone;
    }
    const bool dryRun = line.isSet(QStringLiteral("dry-run"));
    const bool json = line.isSet(QStringLiteral("json"));
    const Registry registry = Registry::fromEnvironment();
    link::JournalSession session(registry, payroll::storeConnectionFactory());
    // Without a question, the run comes from the command line and there is no approval.
    AskedUndo asked{runNumber(line), {}, false};
    if (!dryRun && userCanAnswer(line.isSet(QStringLiteral("yes")))) {
        asked = askUser(session, asked.run);
        if (asked.declined) {
            // askUser always sets run to the resolved run number, so dereferencing is fine here.
            QTextStream(stderr) << "error: nothing changed: you answered no to undoing run "
                                << *asked.run << Qt::endl;
            return kStopped;
        }
    }
    // Passing the approval lets undoRun report declined when the fresh lines differ from the ones
    // shown.
    const link::UndoResult result = link::undoRun(session, asked.run, dryRun, asked.approve);
    if (result.declined) {
        throw Error(QStringLiteral("Nothing was changed: the payment lines of run %1 changed while "
                                   "you were asked; run undo again to see what it would change now")
                        .arg(result.undone));
    }
    const int refused = refusedLines(result);
    // Example: 5 lines with 2 refused gives 3 restored and exit kDoneWithRefusals.
    const int restored = static_cast<int>(result.lines.size()) - refused;
    QTextStream out(stdout);
    if (json) {
        QJsonArray lines;
        for (const link::UndoLine& undo : result.lines) {
            lines.append(undoLineJson(undo));
        }
        out << QJsonDocument(QJsonObject{{QStringLiteral("run"), qint64{result.undone}},
                                         {QStringLiteral("undo_run"), qint64{result.undoRun}},
                                         {QStringLiteral("dry_run"), dryRun},
                                         {QStringLiteral("lines"), lines}})
                   .toJson(QJsonDocument::Compact)
            << Qt::endl;
    } else {
        if (!asked.approve) {  // an answered question showed the lines already
            printUndoLines(out, result);
        }
        // stdout is flushed before the summary goes to stderr, so the lines come first on a shared
        // terminal.
        out.flush();
        QTextStream(stderr) << "undo of run " << result.undone << ": " << restored
                            << (dryRun ? " lines would be restored, " : " lines restored, ")
                            << refused << " refused"
                            << (result.undoRun != 0
                                    ? QStringLiteral(", recorded as run %1").arg(result.undoRun)
                                    : QString())
                            << Qt::endl;
    }
    return refused == 0 ? kDone : kDoneWithRefusals;
}

// Decided from the raw words before any parsing, so main can create the GUI application object
// first. It matches --pdf and --pdf=FILE anywhere after "history".
bool historyWritesPdf(const QStringList& arguments) {
    return arguments.value(0) == QLatin1String("history") &&
           std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& argument) {
               return argument == QLatin1String("--pdf") ||
                      argument.startsWith(QLatin1String("--pdf="));
           });
}

}  // namespace quelm::cli
