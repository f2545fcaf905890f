// The pass-hours run's posting journal and preview: what each line would do, worked out before
// anything is written, the stale-file question it raises, and the run's record of it.
#include "link/pass_to_sage.h"

#include "common/error.h"
#include "common/figure_text.h"
#include "link/journal_effects.h"
#include "link/run_view.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelm::link {

// Streams the whole export file through the hash, so even a large file is never held in memory at
// once. Failing to open or read it throws Error instead of recording a partial hash. The write
// time is kept in UTC, and staleWarnings hands it to appliedChangesSince.
void PassToSageRun::noteInputFile() {
    QFile file(dataFile_);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        throw Error(QStringLiteral("Cannot read %1: %2").arg(dataFile_, file.errorString()));
    }
    sha256_ = QString::fromLatin1(hash.result().toHex());
    const QFileInfo info(dataFile_);
    fileSize_ = info.size();
    fileWritten_ = info.lastModified().toUTC();
}

// The employee list comes first because planLines matches works numbers against it. The plan and
// its warnings are only worked out when a preview or the journal needs them; after
// leaveOutJournalForMeasuring, outside a preview, plan_ and staleWarnings are left as they were.
void PassToSageRun::planRun() {
    SetStatus(QStringLiteral("Getting Employees"));
    BuildEmployeeList();
    DebugMessage(QStringLiteral("Employee list built"));
    if (preview_ || journalled_) {
        plan_ = planLines();
        outcome_.staleWarnings = staleWarnings(plan_);
    }
}

// True when at least one warning is missing from seen. An empty warning list gives false, so the
// user is not asked.
bool PassToSageRun::hasUnseen(const QStringList& warnings, const QStringList& seen) {
    return std::any_of(warnings.cbegin(), warnings.cend(),
                       [&seen](const QString& warning) { return !seen.contains(warning); });
}

// On yes, accepted is replaced by the whole list, not merged with it. A later call with the same
// warnings passes without asking again. Example: accepted {A} and warnings {A, B} ask again,
// because B is unseen. A no sets outcome_.declined.
bool PassToSageRun::userTakes(const QStringList& warnings, QStringList& accepted) {
    if (!staleQuestion_ || !hasUnseen(warnings, accepted)) {
        return true;
    }
    if (!staleQuestion_(warnings)) {
        outcome_.declined = true;
        return false;
    }
    accepted = warnings;
    return true;
}

// Runs every line in file order against the company as read now, writing nothing. Each change
// starts as Refused and becomes Pending only once a payment line is found for it, so a refused
// line still has its place in the plan.
std::vector<JournalChange> PassToSageRun::planLines() {
    std::vector<JournalChange> plan;
    plan.reserve(parsedLines_.size());
    // A line that sets a payment line again starts from what the earlier line left.
    QHash<QPair<std::int32_t, std::int32_t>, std::pair<double, double>> setSoFar;
    // Cleared for each line, so refusals.value(0) reads only this line's first refusal; an empty
    // list gives an empty text.
    QStringList refusals;
    for (std::size_t i = 0; i < parsedLines_.size(); ++i) {
        const ParsedLine& line = parsedLines_[i];
        JournalChange change;
        change.line = static_cast<int>(i) + 1;
        change.worksNumber = line.worksNumber;
        change.outcome = LineOutcome::Refused;
        const EmployeeMatch match = employees_->match(line.worksNumber);
        // A works number with candidates is treated as unmatched even when match.employee is set,
        // so the line is refused with unsureMatchText instead of going to a guess.
        const TSageEmployee* employee = match.candidates.empty() ? match.employee : nullptr;
        std::optional<PaymentSlot> slot;
        refusals.clear();
        if (employee != nullptr) {
            change.employee = employee->reference;
            change.employeeIndex = employee->index;
            change.employeeName = employee->forename + QLatin1Char(' ') + employee->surname;
            slot = payroll_.findPaymentLine(*employee, companyPay_, line.rateNumber, refusals);
        }
        if (!slot) {
            // The refusal is chosen in this order: an unsure match, then no employee, then the
            // payroll's own first refusal for the payment line.
            change.refusal = !match.candidates.empty()
                                 ? unsureMatchText(line.worksNumber, match.candidates)
                             : employee == nullptr
                                 ? QStringLiteral("Unable to Find Employee ") + line.worksNumber
                                 : refusals.value(0);
            plan.push_back(std::move(change));
            continue;
        }
        // Keyed by employee reference and payment position, so two lines of the file that name the
        // same payment line are chained.
        const auto key = qMakePair(employee->reference, slot->position);
        const auto earlier = setSoFar.constFind(key);
        change.position = slot->position;
        change.paymentReference = slot->reference;
        change.hoursBefore = earlier != setSoFar.cend() ? earlier->first : slot->hours;
        change.rateBefore = earlier != setSoFar.cend() ? earlier->second : slot->rate;
        change.hoursAfter = line.hours;
        change.rateAfter = defaultRates_ ? slot->defaultRate : change.rateBefore;
        change.outcome = LineOutcome::Pending;
        setSoFar.insert(key, {change.hoursAfter, change.rateAfter});
        plan.push_back(std::move(change));
    }
    return plan;
}

// Totals are taken over the effects that effectsOf gives for the Pending lines. Each employee's
// payment lines are then read from the company once, to list those that hold hours the file does
// not set.
RunPreview PassToSageRun::previewOf(const std::vector<JournalChange>& plan) {
    RunPreview preview;
    preview.lines = plan;
    preview.restoresRates = defaultRates_;
    const std::vector<LineEffect> effects = effectsOf(plan, LineOutcome::Pending);
    QSet<QPair<std::int32_t, std::int32_t>> setByFile;
    for (const LineEffect& effect : effects) {
        setByFile.insert(qMakePair(effect.employee, effect.position));
    }
    QSet<std::int32_t> touched;
    for (const LineEffect& effect : effects) {
        const double change = effect.hoursAfter - effect.hoursBefore;
        (change > 0 ? preview.hoursAdded : preview.hoursRemoved) += std::abs(change);
        preview.ratesChanged += effect.rateAfter != effect.rateBefore ? 1 : 0;
        if (touched.contains(effect.employee)) {
            continue;
        }
        touched.insert(effect.employee);
        for (const PaymentSlot& slot : payroll_.paymentLines(effect.employeeIndex)) {
            if (slot.hours != 0 && !setByFile.contains(qMakePair(effect.employee, slot.position))) {
                preview.untouched.push_back({effect.worksNumber, effect.employeeName,
                                             slot.reference, slot.hours, slot.rate});
            }
        }
    }
    preview.employeesTouched = static_cast<int>(touched.size());
    return preview;
}

// Raises two kinds of warning. The first is each applied run of a file with the same SHA-256. The
// second is each Pending line that would change hours a later applied run set after this file was
// written, while the company still holds that run's values. There are no warnings without a
// journal.
QStringList PassToSageRun::staleWarnings(const std::vector<JournalChange>& plan) const {
    QStringList warnings;
    if (!journal_) {
        return warnings;
    }
    for (const JournalRun& earlier : journal_->appliedRunsOfFile(sha256_)) {
        warnings.append(QStringLiteral("Warning: this file (SHA-256 %1) was already posted to "
                                       "this company as run %2 on %3")
                            .arg(sha256_)
                            .arg(earlier.run)
                            .arg(earlier.started.toLocalTime().toString(Qt::ISODate)));
    }
    // Payment lines a run made after the file was written set, and that still hold its values.
    QHash<QPair<std::int32_t, std::int32_t>, std::pair<std::int64_t, JournalChange>> laterSet;
    for (auto& [run, change] : journal_->appliedChangesSince(fileWritten_)) {
        // A later entry with the same employee and position replaces an earlier one. A change with
        // no employee is keyed as employee 0.
        laterSet.insert(qMakePair(change.employee.value_or(0), change.position), {run, change});
    }
    QHash<std::int64_t, QString> fileOfRun;  // read once a run: a file has many lines
    for (const JournalChange& change : plan) {
        if (change.outcome != LineOutcome::Pending) {
            continue;
        }
        // Pending lines always carry an employee, because planLines sets it before it finds a
        // slot.
        const auto later = laterSet.constFind(qMakePair(*change.employee, change.position));
        if (later == laterSet.cend() || change.hoursAfter == change.hoursBefore) {
            continue;
        }
        const JournalChange& set = later->second;
        auto file = fileOfRun.constFind(later->first);
        if (file == fileOfRun.cend()) {
            file = fileOfRun.insert(later->first, journal_->run(later->first)->sha256);
        }
        // The check is skipped for runs of this same file, which the first kind already names. It
        // is also skipped when the company no longer holds the hours and rate that run set, so the
        // line would not be replacing that run's values.
        if (file.value() == sha256_ || set.hoursAfter != change.hoursBefore ||
            set.rateAfter != change.rateBefore) {
            continue;
        }
        warnings.append(QStringLiteral("Warning: line %1 would replace the %2 hours of payment "
                                       "line %3 of employee %4 that run %5 set after this file "
                                       "was written")
                            .arg(change.line)
                            .arg(figureText(change.hoursBefore))
                            .arg(change.paymentReference)
                            .arg(change.worksNumber)
                            .arg(later->first));
    }
    return warnings;
}

// The run number returned is kept in outcome_, and finishJournal needs it to close the run. It
// stays 0 when the run is not journalled.
void PassToSageRun::recordRun(const std::vector<JournalChange>& plan) {
    if (!journalled_) {
        return;
    }
    JournalRun run = runStartedNow(userName_);
    run.started = started_;
    run.file = QFileInfo(dataFile_).absoluteFilePath();
    run.fileSize = fileSize_;
    run.sha256 = sha256_;
    run.warnings = outcome_.staleWarnings;
    run.period = filePeriod_;
    outcome_.journalRun = journal_->recordPending(run, plan);
}

// Does nothing when no run was recorded. NotApplied closes the run with no lines and no refusals,
// without failing the caller. Any other state records the lines processed and the refusals met
// while posting; a false from finish means the run was no longer pending, and that is thrown as
// Error.
void PassToSageRun::finishJournal(RunState state) {
    if (!journal_ || outcome_.journalRun == 0) {
        return;
    }
    if (state == RunState::NotApplied) {
        try {
            static_cast<void>(journal_->finish(outcome_.journalRun, state, 0, {}));
        } catch (const Error&) {
            // Still pending: the next opening finds the company as before the run and says so.
        }
        return;
    }
    if (!journal_->finish(outcome_.journalRun, state, outcome_.linesProcessed, refusedAtPosting_)) {
        throw Error(journal_->noLongerPendingText(outcome_.journalRun));
    }
}

}  // namespace quelm::link
