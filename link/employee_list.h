#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace quelm::link {

// One payroll employee as the run reads it once at its start.
struct TSageEmployee {
    QString worksNumber;
    std::int32_t reference = 0;
    std::int32_t index = 0;  // position in the employee cursor
    QString surname;
    QString forename;
};

// What the works number of a line stands for.
struct EmployeeMatch {
    // The employee to post to: the first whose works number equals the line's, ignoring case.
    const TSageEmployee* employee = nullptr;
    // Set, with `employee` null, when the line's number also equals a works number that the
    // export file can only hold with a character written as '?': it may stand for any of these
    // employees, in cursor order.
    std::vector<const TSageEmployee*> candidates;
};

// The run's employees in cursor order, each under its works number as narrow (Windows-1252)
// text. The same works number may stand more than once; a look-up ignores letter case and finds
// the first, through tables from the folded text to the entries, so matching a line costs the
// same however many employees the company has.
class EmployeeList {
public:
    struct Entry {
        QString text;
        std::unique_ptr<TSageEmployee> employee;
    };

    void add(std::unique_ptr<TSageEmployee> employee);
    // A number equal only once written as Windows-1252 is never taken for the employee's own:
    // two numbers that lose different characters would post one employee's hours to the other.
    EmployeeMatch match(const QString& worksNumber) const;

    std::size_t size() const { return entries_.size(); }
    const Entry& entry(std::size_t position) const { return entries_.at(position); }
    // Frees the entry's employee object and clears it; the entry itself stays.
    void freeEmployee(std::size_t position);

private:
    std::vector<const TSageEmployee*> employeesAt(const std::vector<std::size_t>& positions) const;

    std::vector<Entry> entries_;
    // Folded works number to the entries holding it, in cursor order.
    QHash<QString, std::vector<std::size_t>> byFoldedNumber_;
    // Folded narrow text to the entries whose works number it does not hold exactly.
    QHash<QString, std::vector<std::size_t>> bySubstitutedText_;
};

}  // namespace quelm::link
