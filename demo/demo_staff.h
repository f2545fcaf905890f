#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace quelm::demo {

// A group of the demonstration's Quelm data folder: one or two of every pay period kind, some
// with weekly rates of either method.
struct DemoGroup {
    qint32 number = 0;
    QString name;
    qint32 payPeriodType = 0;
    qint32 periodEnd = 0;
    bool weeklyRates = false;
    qint32 weeklyRateMethod = 0;
    bool includeWeekend = false;
    // Short1 as stored: the 1-based rate a short week is made up from; 0 none.
    qint32 shortWeekFrom = 0;
};

// An employee both sides know: the payroll company by its reference and the Quelm data folder
// by its own, the two joined by the works number.
struct DemoEmployee {
    qint32 payrollReference = 0;
    qint32 quelmReference = 0;
    QString worksNumber;
    QString forename;
    QString surname;
    QString initials;
    qint32 groupNo = 0;
};

const std::vector<DemoGroup>& demoGroups();
// A few hundred employees, always the same ones in the same order.
const std::vector<DemoEmployee>& demoStaff();

}  // namespace quelm::demo
