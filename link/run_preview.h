#pragma once

#include "link/posting_journal.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quelm::link {

// A payment line of an employee the file touches that holds hours the file does not set: a run
// keeps them.
struct UntouchedLine {
    QString worksNumber;
    QString employeeName;
    std::int32_t paymentReference = 0;
    double hours = 0;
    double rate = 0;
};

// What a run would do, worked out without storing anything: every line as the run would post or
// refuse it, with the values before and after.
struct RunPreview {
    std::vector<JournalChange> lines;  // in file order; refused ones carry the refusal
    std::vector<UntouchedLine> untouched;
    bool restoresRates = false;  // DefaultRates: the rate columns say something
    int employeesTouched = 0;
    double hoursAdded = 0;    // over the lines whose hours rise
    double hoursRemoved = 0;  // over the lines whose hours fall
    int ratesChanged = 0;     // lines that leave another rate (DefaultRates)
};

}  // namespace quelm::link
