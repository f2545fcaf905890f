#include "export/payroll_export_file.h"

#include "common/error.h"
#include "common/windows1252.h"
#include "export/hours_text.h"

namespace quelm::exporting {

QString PayrollExportFilePath(const QString& outputDirectory, QChar companyId) {
    QString path = outputDirectory;
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    path += companyId + QStringLiteral("PAY.TXT");
    if (path.size() > kMostPathCharacters) {
        throw Error(
            QStringLiteral("The payroll export file's path is longer than %1 characters: %2")
                .arg(kMostPathCharacters)
                .arg(path));
    }
    return path;
}

QByteArray PayrollExportRecords(const TEmpListObj& employee,
                                const std::array<QString, 6>& rateCodes, bool outputZeroHours) {
    QString records;
    for (size_t rate = 0; rate < employee.Hours.size(); ++rate) {
        const double seconds = employee.Hours[rate];
        if (isExported(seconds, outputZeroHours)) {
            records += employee.EmployeeNo + QLatin1Char(',') + rateCodes[rate] + QLatin1Char(',') +
                       HoursText(seconds) + QStringLiteral("\r\n");
        }
    }
    return toWindows1252(records);
}

}  // namespace quelm::exporting
