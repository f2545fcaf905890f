/*
 * Builds the demonstration's groups and staff once each, in function-local statics, and returns
 * the same vectors on every later call. The groups cover each pay period kind. The staff are 300
 * employees, the first four named from a fixed table and put in the first group, the rest given
 * generated works numbers, names and groups taken round the group list. makeStaff reads
 * demoGroups, so the first call for staff also builds the groups.
 */
#include "demo/demo_staff.h"

#include "export/pay_periods.h"

#include <array>

namespace quelm::demo {

namespace {

using exporting::PayPeriodKind::BiWeekly;
using exporting::PayPeriodKind::CalendarMonthly;
using exporting::PayPeriodKind::FourWeekly;
using exporting::PayPeriodKind::MonthlyLastDay;
using exporting::PayPeriodKind::MonthlyOnDate;
using exporting::PayPeriodKind::Weekly;

// Every employee is built from its index 0..299, so the count alone fixes the payroll references
// 1..300.
constexpr int kStaff = 300;
// Index i gets Quelm reference 501 + i next to payroll reference i + 1: index 0 is payroll 1 and
// Quelm 501.
constexpr qint32 kFirstQuelmReference = 501;
// Used only as the period end of the MonthlyLastDay group.
constexpr qint32 kFriday = 5;

// The first employees are the ones the hand-written export file names.
struct NamedEmployee {
    const char* worksNumber;
    const char* forename;
    const char* surname;
};
// These take indices 0 to 3; "A17" gives one works number that is not a plain number.
constexpr NamedEmployee kFirstEmployees[] = {
    {"1001", "Alice", "Archer"},
    {"1002", "Ben", "Baker"},
    {"1003", "Cara", "Cole"},
    {"A17", "Zoë", "Dunn"},
};

// 24 forenames, cycled by index: index 30 takes 30 % 24 = 6, "Gus".
constexpr std::array kForenames = {"Amir", "Beth", "Carl", "Dora", "Evan", "Fern", "Gus",  "Hana",
                                   "Ivor", "Jade", "Kit",  "Lena", "Milo", "Nora", "Owen", "Pia",
                                   "Quin", "Rosa", "Sami", "Tess", "Umar", "Vera", "Wyn",  "Yara"};
// 25 surnames, picked by (index * 7 + index / 25) % 25: index 30 gives (210 + 1) % 25 = 11,
// "Lowe".
constexpr std::array kSurnames = {
    "Ashby",  "Brook",  "Carver", "Dale",  "Ellis", "Frost", "Grange", "Hollis", "Irving",
    "Jarvis", "Keane",  "Lowe",   "Marsh", "Nash",  "Orme",  "Pryce",  "Quill",  "Rowe",
    "Shaw",   "Thorne", "Upton",  "Vance", "Webb",  "Yates", "Zeller"};

// Each initializer follows DemoGroup's field order: number, name, kind, periodEnd, weekly rates,
// rate method, weekend, short week. Warehouse, for one, has weekly rates by method 2 with short
// weeks made up from rate 2.
std::vector<DemoGroup> makeGroups() {
    return {
        {1, QStringLiteral("Day Shift"), Weekly, 0, false, 0, false, 0},
        {2, QStringLiteral("Night Shift"), Weekly, 0, true, 1, true, 0},
        {3, QStringLiteral("Warehouse"), Weekly, 0, true, 2, false, 2},
        {4, QStringLiteral("Drivers"), BiWeekly, 0, true, 2, true, 0},
        {5, QStringLiteral("Office"), MonthlyOnDate, 25, false, 0, false, 0},
        {6, QStringLiteral("Sales"), MonthlyOnDate, 15, false, 0, false, 0},
        {7, QStringLiteral("Supervisors"), MonthlyLastDay, kFriday, false, 0, false, 0},
        {8, QStringLiteral("Management"), CalendarMonthly, 0, false, 0, false, 0},
        {9, QStringLiteral("Cleaning"), FourWeekly, 0, false, 0, false, 0},
    };
}

std::vector<DemoEmployee> makeStaff() {
    const std::vector<DemoGroup>& groups = demoGroups();
    std::vector<DemoEmployee> staff;
    for (int index = 0; index < kStaff; ++index) {
        DemoEmployee employee;
        employee.payrollReference = index + 1;
        employee.quelmReference = kFirstQuelmReference + index;
        if (index < static_cast<int>(std::size(kFirstEmployees))) {
            const NamedEmployee& named = kFirstEmployees[index];
            employee.worksNumber = QString::fromUtf8(named.worksNumber);
            employee.forename = QString::fromUtf8(named.forename);
            employee.surname = QString::fromUtf8(named.surname);
            // Every named employee is in group 1.
            employee.groupNo = groups.front().number;
        } else {
            // Generated works numbers start at index 4 with "1004", so they never repeat "1001" to
            // "1003".
            employee.worksNumber = QString::number(1000 + index);
            employee.forename = QString::fromUtf8(kForenames[index % kForenames.size()]);
            employee.surname =
                QString::fromUtf8(kSurnames[(index * 7 + index / 25) % kSurnames.size()]);
            // Index modulo the 9 groups: index 4 takes groups[4], "Office", number 5.
            employee.groupNo = groups[static_cast<size_t>(index) % groups.size()].number;
        }
        employee.initials = employee.forename.left(1);
        staff.push_back(employee);
    }
    return staff;
}

}  // namespace

const std::vector<DemoGroup>& demoGroups() {
    // Built on the first call; the returned reference stays valid for the rest of the program.
    static const std::vector<DemoGroup> groups = makeGroups();
    return groups;
}

const std::vector<DemoEmployee>& demoStaff() {
    // Calls demoGroups inside makeStaff, so the groups exist before any employee is given a group.
    static const std::vector<DemoEmployee> staff = makeStaff();
    return staff;
}

}  // namespace quelm::demo
