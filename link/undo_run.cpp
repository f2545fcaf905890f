#include "link/undo_run.h"

#include "common/error.h"
#include "common/figure_text.h"
#include "link/journal_session.h"
#include "link/payroll_access.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <limits>

namespace quelm::link {

namespace {

JournalRun chooseRun(const PostingJournal& journal, std::optional<std::int64_t> wanted) {
    if (!wanted) {
        // A step back: undos are redone only when named, so `undo` twice goes two runs back.
        for (const JournalRun& run : journal.runs()) {
            if (run.state == RunState::Applied && run.undoes == 0) {
                return run;
            }
        }
        throw Error(QStringLiteral("The posting journal %1 holds no applied run to undo (an undo "
                                   "is taken back by naming it: `quelm-payroll undo RUN`)")
                        .arg(journal.path()));
    }
    const std::optional<JournalRun> run = journal.run(*wanted);
    if (!run) {
        throw Error(QStringLiteral("There is no run %1 in the posting journal %2; "
                                   "`quelm-payroll history` lists the runs")
                        .arg(*wanted)
                        .arg(journal.path()));
    }
    if (run->state == RunState::Undone) {
        throw Error(QStringLiteral("Run %1 was already undone; nothing changed").arg(*wanted));
    }
    if (run->state != RunState::Applied) {
        throw Error(
            QStringLiteral("Run %1 was not applied; there is nothing to undo").arg(*wanted));
    }
    return *run;
}

// Payment lines that runs in force after `run` set: theirs now, not the run's. Undos are left
// out: what an undo in force sets is a value an earlier run in force set.
QHash<QPair<std::int32_t, std::int32_t>, std::int64_t> laterSettings(const PostingJournal& journal,
                                                                     std::int64_t run) {
    QHash<QPair<std::int32_t, std::int32_t>, std::int64_t> later;
    for (const JournalRun& other : journal.runs()) {
        if (other.run <= run || other.state != RunState::Applied || other.undoes != 0) {
            continue;
        }
        for (const LineEffect& effect :
             effectsOf(journal.changes(other.run), LineOutcome::Posted)) {
            later.insert(qMakePair(effect.employee, effect.position), other.run);
        }
    }
    return later;
}

UndoLine undoLine(PayrollAccess& payroll, const LineEffect& effect,
                  const QHash<QPair<std::int32_t, std::int32_t>, std::int64_t>& later) {
    UndoLine line{effect, 0, 0, {}};
    const std::optional<HeldValue> held = heldValue(payroll, effect);
    if (!held) {
        line.refusal = QStringLiteral("the employee or the payment line is gone");
        return line;
    }
    line.hoursNow = held->hours;
    line.rateNow = held->rate;
    line.effect.employeeIndex = held->employeeIndex;
    // A line that holds what the undo would restore is no conflict, whoever set it.
    if (effect.holdsBefore(held->hours, held->rate)) {
        return line;
    }
    const auto laterRun = later.constFind(qMakePair(effect.employee, effect.position));
    if (laterRun != later.cend()) {
        line.refusal = QStringLiteral("set since by run %1; holds %2 hours at rate %3")
                           .arg(laterRun.value())
                           .arg(figureText(held->hours), figureText(held->rate));
    } else if (!effect.holdsAfter(held->hours, held->rate)) {
        line.refusal = QStringLiteral("changed since; holds %1 hours at rate %2")
                           .arg(figureText(held->hours), figureText(held->rate));
    }
    return line;
}

JournalChange changeOf(const UndoLine& line) {
    const LineEffect& effect = line.effect;
    JournalChange change;
    change.line = effect.line;
    change.worksNumber = effect.worksNumber;
    change.employee = effect.employee;
    change.employeeIndex = effect.employeeIndex;
    change.employeeName = effect.employeeName;
    change.position = effect.position;
    change.paymentReference = effect.paymentReference;
    change.hoursBefore = line.hoursNow;
    change.rateBefore = line.rateNow;
    const bool restored = line.refusal.isEmpty();
    change.hoursAfter = restored ? effect.hoursBefore : line.hoursNow;
    change.rateAfter = restored ? effect.rateBefore : line.rateNow;
    change.outcome = restored ? LineOutcome::Pending : LineOutcome::Refused;
    change.refusal = line.refusal;
    return change;
}

}  // namespace

UndoResult undoRun(JournalSession& session, std::optional<std::int64_t> wanted, bool dryRun,
                   const UndoApproval& approve) {
    PostingJournal* journal = session.journal();
    if (journal == nullptr) {
        throw Error(QStringLiteral("The payroll company %1 has no posting journal: no run has "
                                   "posted to it, so there is nothing to undo")
                        .arg(session.company()));
    }
    PayrollAccess& payroll = session.payroll();
    // The run to undo is chosen, and what its lines hold read and recorded, under the company's
    // run lock: no other run can set a line between the reading and the restoring, and of two
    // undos of one run the second finds it undone. Nothing is written unless the whole undo is.
    std::optional<WholeRun> company;
    if (!dryRun) {
        company.emplace(payroll, std::function<void()>());
    }
    const JournalRun target = chooseRun(*journal, wanted);
    if (const std::optional<JournalRun> undo = journal->pendingUndoOf(target.run)) {
        throw Error(QStringLiteral("Run %1 is being undone by run %2; nothing changed. "
                                   "`quelm-payroll history` shows how that ended")
                        .arg(target.run)
                        .arg(undo->run));
    }
    const auto later = laterSettings(*journal, target.run);

    UndoResult result;
    result.undone = target.run;
    std::vector<JournalChange> changes;
    for (const LineEffect& effect : effectsOf(journal->changes(target.run), LineOutcome::Posted)) {
        result.lines.push_back(undoLine(payroll, effect, later));
        changes.push_back(changeOf(result.lines.back()));
    }
    const bool anyToRestore = std::any_of(changes.cbegin(), changes.cend(), [](const auto& c) {
        return c.outcome == LineOutcome::Pending;
    });
    if (!dryRun && approve && !approve(result)) {
        result.declined = true;
        return result;
    }
    if (dryRun || !anyToRestore) {
        return result;
    }
    JournalRun undo = runStartedNow(session.payrollUser());
    undo.undoes = target.run;
    undo.file = target.file;
    undo.fileSize = target.fileSize;
    undo.sha256 = target.sha256;
    result.undoRun = journal->recordPending(undo, changes);
    try {
        for (const JournalChange& change : changes) {
            if (change.outcome == LineOutcome::Pending) {
                payroll.writeLine(change.employeeIndex, change.position, change.hoursAfter,
                                  change.rateAfter);
            }
        }
        company->end();
    } catch (const Error&) {
        company.reset();  // none of it is stored
        try {
            static_cast<void>(journal->finish(result.undoRun, RunState::NotApplied, 0, {}));
        } catch (const Error&) {
            // Still pending: the next opening finds the company as before the undo and says so.
        }
        throw;
    }
    if (!journal->finish(result.undoRun, RunState::Applied, std::numeric_limits<int>::max(), {})) {
        throw Error(journal->noLongerPendingText(result.undoRun));
    }
    return result;
}

}  // namespace quelm::link
