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

// The run's employees in cursor order, each under its works number as narrow (Windows-1252)
// text. The same works number may stand more than once; a look-up ignores letter case and finds
// the first, through a table from the folded text to the first entry, so matching a line costs
// the same however many employees the company has.
class EmployeeList {
public:
    struct Entry {
        QString text;
        std::unique_ptr<TSageEmployee> employee;
    };

    void add(std::unique_ptr<TSageEmployee> employee);
    // The first entry whose text equals the works number, ignoring case; null when none does.
    const TSageEmployee* find(const QString& worksNumber) const;

    std::size_t size() const { return entries_.size(); }
    const Entry& entry(std::size_t position) const { return entries_.at(position); }
    // Frees the entry's employee object and clears it; the entry itself stays.
    void freeEmployee(std::size_t position);

private:
    std::vector<Entry> entries_;
    QHash<QString, std::size_t> firstByFoldedText_;
};

}  // namespace quelm::link
