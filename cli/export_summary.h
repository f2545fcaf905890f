#pragma once

#include "export/export_request.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace quelm::exporting {
class TGroup;
struct TEmpListObj;
}  // namespace quelm::exporting

namespace quelm::cli {

// What an export wrote, as the clerk checks it before posting: the period and its dates, the
// groups and the hours the file holds, in total and per payroll code.
struct ExportSummary {
    // The period number, kind and month day chosen; number 0 when the dates were given alone.
    exporting::TExportRequest request;
    // The dates were given with --from and --to, replacing any period's.
    bool datesGiven = false;
    QList<const exporting::TGroup*> groups;
    int employees = 0;
    int records = 0;
    // Hundredths of an hour as the file writes them, per payroll code in rate order.
    QList<std::pair<QString, qint64>> hundredthsByCode;
    qint64 totalHundredths = 0;
};

// The hours of the file's records, each as its hours field reads.
void addFileHours(ExportSummary& summary, const std::vector<exporting::TEmpListObj>& employees,
                  const std::array<QString, 6>& rateCodes, bool outputZeroHours);

// "period 2 (Weekly), 08/04/2024 to 14/04/2024", "groups: 1 Hourly, 3 Late",
// "2 employees, 3 records, 23.50 hours (BASIC 15.50, OT1 8.00)".
QStringList summaryLines(const ExportSummary& summary);

// The period and dates exported: "period 37 (Weekly), 07/12/2026 to 13/12/2026", or
// "dates 07/12/2026 to 09/12/2026 (given)" for dates given alone.
QString periodText(const ExportSummary& summary);
// The same in the export's JSON: period, kind, monthDay, from, to, groups, employees, records,
// hours and hoursByCode.
QJsonObject summaryJson(const ExportSummary& summary);

}  // namespace quelm::cli
