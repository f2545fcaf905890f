#include "link/journal_settle.h"

#include "link/journal_effects.h"
#include "link/payroll_access.h"
#include "link/posting_journal.h"

#include <limits>

namespace quelm::link {

namespace {

void settle(PostingJournal& journal, PayrollAccess& payroll, const JournalRun& run) {
    // A run whose program still makes it is that program's to end (with Debug it holds no run
    // lock of the company between employees).
    if (journal.isLive(run.run)) {
        return;
    }
    // Under the company's run lock: what is read below is not a state half way through a run.
    WholeRun company(payroll, {});
    const std::optional<JournalRun> now = journal.run(run.run);
    if (!now || now->state != RunState::Pending) {
        return;  // settled by another program meanwhile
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
        if (!allHeld && effect->holdsAnySet(value.hours, value.rate) &&
            !effect->holdsBefore(value.hours, value.rate)) {
            payroll.writeLine(value.employeeIndex, effect->position, effect->hoursBefore,
                              effect->rateBefore);
        }
    }
    company.end();
    // Another program settling the run at the same time comes to the same end.
    static_cast<void>(
        allHeld ? journal.finish(run.run, RunState::Applied, std::numeric_limits<int>::max(), {})
                : journal.finish(run.run, RunState::NotApplied, 0, {}));
}

}  // namespace

void settlePendingRuns(PostingJournal& journal, PayrollAccess& payroll) {
    for (const JournalRun& run : journal.pendingRuns()) {
        settle(journal, payroll, run);
    }
}

}  // namespace quelm::link
