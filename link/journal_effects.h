#pragma once

#include "link/posting_journal.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quelm::link {

class PayrollAccess;

// What a run does to one payment line: the values it found before its first line that set it
// and those its last such line left. A file may set one payment line more than once.
struct LineEffect {
    std::int32_t employee = 0;  // reference
    std::int32_t employeeIndex = -1;
    QString worksNumber;
    QString employeeName;
    std::int32_t position = 0;
    std::int32_t paymentReference = 0;
    int line = 0;  // the last line of the run that set it
    double hoursBefore = 0;
    double rateBefore = 0;
    double hoursAfter = 0;
    double rateAfter = 0;
    // Every value the run's lines set it to, in order; the last is the after value.
    std::vector<std::pair<double, double>> valuesSet;

    bool holdsAfter(double hours, double rate) const {
        return hours == hoursAfter && rate == rateAfter;
    }
    bool holdsBefore(double hours, double rate) const {
        return hours == hoursBefore && rate == rateBefore;
    }
    // A run cut short between two lines that set one payment line leaves an earlier line's value.
    bool holdsAnySet(double hours, double rate) const {
        return std::find(valuesSet.cbegin(), valuesSet.cend(), std::make_pair(hours, rate)) !=
               valuesSet.cend();
    }
};

// The effects of the changes with the outcome, one per payment line, in order of first setting.
std::vector<LineEffect> effectsOf(const std::vector<JournalChange>& changes, LineOutcome outcome);

// What a payment line holds in the company now; none when its employee or line is gone.
struct HeldValue {
    std::int32_t employeeIndex = -1;
    double hours = 0;
    double rate = 0;
};
std::optional<HeldValue> heldValue(PayrollAccess& payroll, const LineEffect& effect);

}  // namespace quelm::link
