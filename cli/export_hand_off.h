#pragma once

#include <QString>

namespace quelm::cli {

// What a hand-off to the link did with the file's lines.
struct PassCounts {
    int posted = 0;
    int refused = 0;
};

// Passes a payroll export file to the link exactly as "quelm-payroll pass FILE [--save-errors
// OUT]" does, with its output, and returns its exit status (0 all posted, 1 posted with refused
// lines, 2 stopped). A stopped run counts nothing as posted.
int handOffToLink(const QString& file, const QString& saveErrorsTo, PassCounts& counts);

}  // namespace quelm::cli
