/*
 * Keeps payroll employees in the order added and indexes them by case-folded works number, with a
 * second index for numbers that change when narrowed to Windows-1252. add fills both tables with
 * the entry's position. match reads them to find one employee or, when a narrowed number collides,
 * the list of candidates.
 */
#include "link/employee_list.h"

#include "common/windows1252.h"

#include <algorithm>

namespace quelm::link {

namespace {

// Entries hold works numbers as the narrow text they have in the export file.
QString narrowText(const QString& text) {
    // The round trip changes any character Windows-1252 cannot hold, so the result differs from
    // the input only for such numbers.
    return fromWindows1252(toWindows1252(text));
}

QString folded(const QString& text) {
    return text.toCaseFolded();
}

}  // namespace

void EmployeeList::add(std::unique_ptr<TSageEmployee> employee) {
    QString text = narrowText(employee->worksNumber);
    const std::size_t position = entries_.size();
    byFoldedNumber_[folded(employee->worksNumber)].push_back(position);
    if (text != employee->worksNumber) {
        bySubstitutedText_[folded(text)].push_back(position);
    }
    entries_.push_back({std::move(text), std::move(employee)});
}

std::vector<const TSageEmployee*> EmployeeList::employeesAt(
    const std::vector<std::size_t>& positions) const {
    std::vector<const TSageEmployee*> employees;
    employees.reserve(positions.size());
    for (const std::size_t position : positions) {
        employees.push_back(entries_[position].employee.get());
    }
    return employees;
}

EmployeeMatch EmployeeList::match(const QString& worksNumber) const {
    const QString key = folded(worksNumber);
    const auto exact = byFoldedNumber_.constFind(key);
    const auto substituted = bySubstitutedText_.constFind(key);
    EmployeeMatch result;
    if (substituted == bySubstitutedText_.constEnd()) {
        if (exact != byFoldedNumber_.constEnd()) {
            result.employee = entries_[exact->front()].employee.get();
        }
        return result;
    }
    // Positions from both tables are merged and sorted so candidates keep cursor order; e.g. entry
    // 0 "A1" and entry 2 narrowed to "a1" give [0, 2] for "a1".
    std::vector<std::size_t> positions = *substituted;
    if (exact != byFoldedNumber_.constEnd()) {
        positions.insert(positions.end(), exact->begin(), exact->end());
        std::sort(positions.begin(), positions.end());
    }
    result.candidates = employeesAt(positions);
    return result;
}

void EmployeeList::freeEmployee(std::size_t position) {
    entries_.at(position).employee.reset();
}

}  // namespace quelm::link
