/*
 * Builds the payroll export file's path and its contents, one employee at a time.
 * UnwritableEmployeeNumbers checks every employee number for characters the record format or its
 * encoding cannot carry. EmployeeRecords merges an employee's rate totals by payroll code, and
 * PayrollExportRecords formats each merged total with HoursText and encodes the lines in
 * Windows-1252.
 */
#include "export/payroll_export_file.h"

#include "common/error.h"
#include "common/windows1252.h"
#include "export/hours_text.h"

#include <algorithm>

namespace quelm::exporting {

QString PayrollExportFilePath(const QString& outputDirectory, QChar companyId) {
    QString path = outputDirectory;
    // The separator is added only when missing, so "out" and "out/" give the same path.
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    path += companyId + QStringLiteral("PAY.TXT");
    // The length is checked on the joined path, separator and file name included.
    if (path.size() > kMostPathCharacters) {
        throw Error(
            QStringLiteral("The payroll export file's path is longer than %1 characters: %2")
                .arg(kMostPathCharacters)
                .arg(path));
    }
    return path;
}

QString UnwritableEmployeeNumbers(const std::vector<TEmpListObj>& employees) {
    QString named;
    for (const TEmpListObj& employee : employees) {
        const QString& number = employee.EmployeeNo;
        QString why;
        if (number.contains(QLatin1Char(',')) || number.contains(QLatin1Char('\r')) ||
            number.contains(QLatin1Char('\n'))) {
            why = QStringLiteral("holds a comma, a carriage return or a line feed");
        } else if (fromWindows1252(toWindows1252(number)) != number) {
            why = QStringLiteral("holds a character that Windows-1252 cannot hold");
        } else {
            continue;
        }
        // The breaks themselves would break the message's lines.
        QString shown = number;
        shown.replace(QLatin1Char('\r'), QStringLiteral("<CR>"))
            .replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
        // Each entry starts with a carriage return, the line break this message uses, so the
        // numbers follow the heading one per line.
        named += QStringLiteral("\rEmployee number '%1' (reference %2) %3.")
                     .arg(shown)
                     .arg(employee.EmployeeRef)
                     .arg(why);
    }
    if (named.isEmpty()) {
        return {};
    }
    return QStringLiteral("The payroll export file cannot carry these employee numbers:") + named +
           QStringLiteral("\rCorrect them in Quelm and export again. Nothing was written.");
}

std::vector<ExportRecord> EmployeeRecords(const TEmpListObj& employee,
                                          const std::array<QString, 6>& rateCodes,
                                          bool outputZeroHours) {
    std::vector<ExportRecord> records;
    // Rates are walked in order, so a merged record sits where the first rate with its code
    // stands: codes A, B, A with totals 60, 30, 90 give A 150, then B 30.
    for (size_t rate = 0; rate < employee.Hours.size(); ++rate) {
        const double seconds = employee.Hours[rate];
        // A skipped total neither makes a record nor adds to one.
        if (!isExported(seconds, outputZeroHours)) {
            continue;
        }
        const auto same = std::find_if(records.begin(), records.end(), [&](const ExportRecord& r) {
            return r.code == rateCodes[rate];
        });
        if (same == records.end()) {
            records.push_back({rateCodes[rate], seconds});
        } else {
            same->seconds += seconds;
        }
    }
    return records;
}

QByteArray PayrollExportRecords(const TEmpListObj& employee,
                                const std::array<QString, 6>& rateCodes, bool outputZeroHours) {
    QString text;
    for (const ExportRecord& record : EmployeeRecords(employee, rateCodes, outputZeroHours)) {
        // HoursText throws for a total it cannot fit, so no text is returned for the employee at
        // all.
        text += employee.EmployeeNo + QLatin1Char(',') + record.code + QLatin1Char(',') +
                HoursText(record.seconds) + QStringLiteral("\r\n");
    }
    return toWindows1252(text);
}

}  // namespace quelm::exporting
