#pragma once

#include "link/journal_effects.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quelm::link {

class JournalSession;

// One payment line of the undone run: restored to its before values, or refused with why.
struct UndoLine {
    LineEffect effect;
    double hoursNow = 0;
    double rateNow = 0;
    QString refusal;  // empty: restored (or, in a dry run, would be)
};

struct UndoResult {
    std::int64_t undone = 0;   // the run taken back
    std::int64_t undoRun = 0;  // the undo's own run in the journal; 0 in a dry run or when no
                               // line could be restored
    std::vector<UndoLine> lines;
    bool declined = false;  // the approval said no: nothing was written
};

// Shown what the undo would do, under the company's run lock and before anything is written;
// false leaves the company and the journal as they were. Decides at once: other clerks wait.
using UndoApproval = std::function<bool(const UndoResult&)>;

// Takes back `run` (default: the newest applied run that is not an undo, a step back): every
// payment line that still holds the run's after values gets its before values back, as a journalled
// run of its own; a line changed since, by hand or by a later run, is refused and listed with what
// it holds. With `dryRun` nothing is stored. A run that does not exist, is not applied or was
// already undone is refused with an Error before anything is changed.
UndoResult undoRun(JournalSession& session, std::optional<std::int64_t> run, bool dryRun,
                   const UndoApproval& approve = {});

}  // namespace quelm::link
