#include "link/employee_list.h"

#include "common/windows1252.h"

namespace quelm::link {

namespace {

// Entries hold works numbers as the narrow text they have in the export file.
QString narrowText(const QString& text) {
    return fromWindows1252(toWindows1252(text));
}

QString folded(const QString& text) {
    return text.toCaseFolded();
}

}  // namespace

void EmployeeList::add(std::unique_ptr<TSageEmployee> employee) {
    QString text = narrowText(employee->worksNumber);
    const QString key = folded(text);
    if (!firstByFoldedText_.contains(key)) {
        firstByFoldedText_.insert(key, entries_.size());
    }
    entries_.push_back({std::move(text), std::move(employee)});
}

const TSageEmployee* EmployeeList::find(const QString& worksNumber) const {
    const auto found = firstByFoldedText_.constFind(folded(worksNumber));
    return found == firstByFoldedText_.constEnd() ? nullptr : entries_[*found].employee.get();
}

void EmployeeList::freeEmployee(std::size_t position) {
    entries_.at(position).employee.reset();
}

}  // namespace quelm::link
