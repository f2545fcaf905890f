#include "link/journal_settle.h"

#include "link/journal_effects.h"
#include "link/payroll_access.h"
#include "link/posting_journal.h"

#include <limits>

namespace quelm::link {

namespace {

void settle(PostingJournal& journal, PayrollAccess& payroll, const JournalRun& run) {
    // Under the company's run lock: a run still posting holds it, so what is read below is what
    // that run left, not a state half way through it.
    payroll.beginRun({});
    const std::optional<JournalRun> now = journal.run(run.run);
    if (!now || now->state != RunState::Pending) {
        payroll.endRun();  // the run's own program finished it meanwhile
        return;
    }
    // A pending run's lines carry the outcome they get when it is applied.
    const std::vector<LineEffect> effects =
        effectsOf(journal.changes(run.run), LineOutcome::Posted);
    std::vector<std::pair<const LineEffect*, HeldValue>> held;
    bool allHeld = true;
    for (const LineEffect& effect : effects) {
        const std::optional<HeldValue> value = heldValue(payroll, effect);
        if (!value) {
            continue;  // its employee or line is gone: nothing to agree with
        }
        allHeld = allHeld && effect.holdsAfter(value->hours, value->rate);
        held.emplace_back(&effect, *value);
    }
    // The restore is durable before the journal says the run was not applied.
    for (const auto& [effect, value] : held) {
        if (!allHeld && effect->holdsAfter(value.hours, value.rate) &&
            !effect->holdsBefore(value.hours, value.rate)) {
            payroll.writeLine(value.employeeIndex, effect->position, effect->hoursBefore,
                              effect->rateBefore);
        }
    }
    payroll.endRun();
    if (allHeld) {
        journal.finish(run.run, RunState::Applied, std::numeric_limits<int>::max(), {});
    } else {
        journal.finish(run.run, RunState::NotApplied, 0, {});
    }
}

}  // namespace

void settlePendingRuns(PostingJournal& journal, PayrollAccess& payroll) {
    for (const JournalRun& run : journal.pendingRuns()) {
        settle(journal, payroll, run);
    }
}

}  // namespace quelm::link
