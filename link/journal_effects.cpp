/*
 * Folds a run's journal changes into one effect per payment line, and reads what the company holds
 * on that line now. effectsOf keeps only changes with the given outcome that set a payment line of
 * a known employee; heldValue finds the employee again and reads the line at the effect's
 * position.
 */
#include "link/journal_effects.h"

#include "link/payroll_access.h"

#include <QHash>
#include <QPair>

namespace quelm::link {

std::vector<LineEffect> effectsOf(const std::vector<JournalChange>& changes, LineOutcome outcome) {
    std::vector<LineEffect> effects;
    // Maps (employee, position) to the effect's index in effects, so the vector keeps the order in
    // which lines were first set.
    QHash<QPair<std::int32_t, std::int32_t>, std::size_t> byLine;
    for (const JournalChange& change : changes) {
        if (change.outcome != outcome || !change.setsPaymentLine() || !change.employee) {
            continue;
        }
        const auto key = qMakePair(*change.employee, change.position);
        auto found = byLine.constFind(key);
        if (found == byLine.cend()) {
            // Only the first change fixes the before values; later ones overwrite line and after.
            // Setting a line to (8, 10) and then (7.5, 10) gives after (7.5, 10), with both pairs
            // in valuesSet.
            found = byLine.insert(key, effects.size());
            effects.push_back({*change.employee,
                               change.employeeIndex,
                               change.worksNumber,
                               change.employeeName,
                               change.position,
                               change.paymentReference,
                               change.line,
                               change.hoursBefore,
                               change.rateBefore,
                               change.hoursAfter,
                               change.rateAfter,
                               {}});
        }
        LineEffect& effect = effects[found.value()];
        effect.line = change.line;
        effect.hoursAfter = change.hoursAfter;
        effect.rateAfter = change.rateAfter;
        effect.valuesSet.emplace_back(change.hoursAfter, change.rateAfter);
    }
    return effects;
}

std::optional<HeldValue> heldValue(PayrollAccess& payroll, const LineEffect& effect) {
    const std::optional<std::int32_t> index =
        payroll.indexOfEmployee(effect.employee, effect.employeeIndex);
    if (!index) {
        return std::nullopt;
    }
    const std::vector<PaymentSlot> lines = payroll.paymentLines(*index);
    // Lines removed since the run leave the position past the end, and then nothing is held.
    if (effect.position >= static_cast<std::int32_t>(lines.size())) {
        return std::nullopt;
    }
    const PaymentSlot& slot = lines[static_cast<std::size_t>(effect.position)];
    // The index returned is the one found now, which is what later writes must use.
    return HeldValue{*index, slot.hours, slot.rate};
}

}  // namespace quelm::link
