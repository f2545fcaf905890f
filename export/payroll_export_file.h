#pragma once

#include "export/t_emp_list_obj.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>

namespace quelm::exporting {

// The whole path of the payroll export file may not be longer than this, as the output
// directory may not.
inline constexpr int kMostPathCharacters = 128;

// The payroll export file in the output directory: a separator when the directory does not
// end in one, the company identifier and "PAY.TXT" ("/data/out/" and 'A' give
// "/data/out/APAY.TXT"). A path longer than kMostPathCharacters fails rather than being cut
// to the name of some other file.
QString PayrollExportFilePath(const QString& outputDirectory, QChar companyId);

// Whether a rate's total makes a record: above 0, or any total when zero hours are wanted.
inline bool isExported(double seconds, bool outputZeroHours) {
    return seconds > 0 || outputZeroHours;
}

// An employee's records, in Windows-1252 with CR LF after each: for rates 1 to 6 in order,
// "EmployeeNo,code,hours" when the rate's total is above 0 or zero hours are wanted.
QByteArray PayrollExportRecords(const TEmpListObj& employee,
                                const std::array<QString, 6>& rateCodes, bool outputZeroHours);

}  // namespace quelm::exporting
