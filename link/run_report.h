#pragma once

#include "link/posting_journal.h"

#include <QString>

#include <vector>

namespace quelm::link {

// The printable report of one run of the posting journal, as HTML for a text document: who ran
// it and when, the file with its SHA-256, a table per employee of the payment lines with their
// hours and rates before and after, the totals per payment line, and the refused lines.
QString runReportHtml(const JournalRun& run, const std::vector<JournalChange>& changes,
                      const QString& company);

}  // namespace quelm::link
