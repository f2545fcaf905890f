#pragma once

#include "export/t_emp_list_obj.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <vector>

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

// Empty when every employee number can be written as it stands; otherwise the refusal, naming
// each number (with its reference) that holds a comma, a carriage return or a line feed (which
// would split its record into others) or a character Windows-1252 cannot hold (which would be
// written as '?' and could match another employee).
QString UnwritableEmployeeNumbers(const std::vector<TEmpListObj>& employees);

// One record of an employee: the payroll rate code and the seconds it carries.
struct ExportRecord {
    QString code;
    double seconds = 0;

    bool operator==(const ExportRecord&) const = default;
};

// An employee's records for rates 1 to 6 in order, a rate making one when its total is above 0
// or zero hours are wanted. Rates mapped to one payroll code make one record, where the first
// of them stands, holding the sum of their totals: the link sets a payment line rather than
// adding to it, so a second record would replace the first one's hours.
std::vector<ExportRecord> EmployeeRecords(const TEmpListObj& employee,
                                          const std::array<QString, 6>& rateCodes,
                                          bool outputZeroHours);

// An employee's records in Windows-1252, "EmployeeNo,code,hours" with CR LF after each.
QByteArray PayrollExportRecords(const TEmpListObj& employee,
                                const std::array<QString, 6>& rateCodes, bool outputZeroHours);

}  // namespace quelm::exporting
