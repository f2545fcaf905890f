#pragma once

namespace quelm::link {

class PayrollAccess;
class PostingJournal;

// Brings every pending run of the journal into agreement with the company before anything else
// is done with either: a run whose every payment line holds its after values is applied; any
// other has the lines that hold its after values set back to their before values, made durable,
// and is then not applied. A run its program is still making is left to it. Repeating it after a
// crash half way gives the same end.
void settlePendingRuns(PostingJournal& journal, PayrollAccess& payroll);

}  // namespace quelm::link
