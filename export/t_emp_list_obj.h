#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace quelm::exporting {

// One employee of an export run with the seconds to be paid at each Quelm rate.
struct TEmpListObj {
    qint32 EmployeeRef = 0;  // key of the employee's daily rates
    QString EmployeeNo;      // at most 12 characters, blanks kept
    qint32 GroupNo = 0;
    std::array<double, 6> Hours{};  // entry n-1: seconds at Quelm rate n
};

}  // namespace quelm::exporting
