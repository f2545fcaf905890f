/*
 * Turns an ExportSummary into the lines and the JSON the export command prints. addFileHours fills
 * in the hours by rebuilding each employee's records and reading each record's hours field text
 * back. The totals therefore match the file's own rounding. It must run before summaryLines or
 * summaryJson. periodText serves both outputs and the link hand-off, and it tells given dates
 * apart from a period by the period number being 0.
 */
#include "cli/export_summary.h"

#include "export/group.h"
#include "export/hours_text.h"
#include "export/pay_periods.h"
#include "export/payroll_export_file.h"
#include "export/t_emp_list_obj.h"

#include <QJsonArray>

#include <algorithm>
#include <iterator>

namespace quelm::cli {

namespace {

QString dayText(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// 2350 hundredths print as "23.50"; the remainder is padded to two digits, so 705 prints as
// "7.05".
QString hoursText(qint64 hundredths) {
    return QStringLiteral("%1.%2")
        .arg(hundredths / 100)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// The hours field read back: "037.33" is 3733 hundredths, "12000" 1200000.
qint64 fieldHundredths(const QString& field) {
    // The digits after the point are added as they stand, so "037.33" gives 37 × 100 + 33 = 3733.
    const qsizetype stop = field.indexOf(QLatin1Char('.'));
    if (stop < 0) {
        return field.toLongLong() * 100;
    }
    return field.left(stop).toLongLong() * 100 + field.mid(stop + 1).toLongLong();
}

// Only these two kinds name a month day, so only they show and emit one.
bool isMonthlyByDay(qint32 kind) {
    return kind == exporting::PayPeriodKind::MonthlyOnDate ||
           kind == exporting::PayPeriodKind::MonthlyLastDay;
}

}  // namespace

QString periodText(const ExportSummary& summary) {
    const exporting::TExportRequest& request = summary.request;
    const QString dates =
        QStringLiteral("%1 to %2").arg(dayText(request.FromDate), dayText(request.ToDate));
    // Period number 0 marks dates given alone, with no period kind to name.
    if (request.PeriodNumber == 0) {
        return QStringLiteral("dates %1 (given)").arg(dates);
    }
    QString kind = exporting::payPeriodCaption(request.PayKind);
    // For a by-date monthly kind the day is added to the caption, as in "(Monthly day 25)".
    if (isMonthlyByDay(request.PayKind)) {
        kind += QStringLiteral(" day %1").arg(request.MonthDay);
    }
    return QStringLiteral("period %1 (%2), %3%4")
        .arg(request.PeriodNumber)
        .arg(kind, dates,
             summary.datesGiven ? QStringLiteral(" (given in place of the period's)") : QString());
}

void addFileHours(ExportSummary& summary, const std::vector<exporting::TEmpListObj>& employees,
                  const std::array<QString, 6>& rateCodes, bool outputZeroHours) {
    for (const exporting::TEmpListObj& employee : employees) {
        for (const exporting::ExportRecord& record :
             exporting::EmployeeRecords(employee, rateCodes, outputZeroHours)) {
            // Each record is parsed from the text the file holds, not from its seconds, so
            // per-code and total hours add up exactly as the file's fields do.
            const qint64 hundredths = fieldHundredths(exporting::HoursText(record.seconds));
            // A linear search keeps the codes in the order they first appear in the records.
            auto code =
                std::find_if(summary.hundredthsByCode.begin(), summary.hundredthsByCode.end(),
                             [&](const auto& entry) { return entry.first == record.code; });
            if (code == summary.hundredthsByCode.end()) {
                summary.hundredthsByCode.append({record.code, 0});
                code = std::prev(summary.hundredthsByCode.end());
            }
            code->second += hundredths;
            summary.totalHundredths += hundredths;
        }
    }
}

QStringList summaryLines(const ExportSummary& summary) {
    QStringList groups;
    for (const exporting::TGroup* group : summary.groups) {
        // Groups read for given dates alone carry no names.
        const QString name = group->GroupName.trimmed();
        groups.append(name.isEmpty() ? QString::number(group->GroupNo)
                                     : QStringLiteral("%1 %2").arg(group->GroupNo).arg(name));
    }
    QStringList codes;
    for (const auto& [code, hundredths] : summary.hundredthsByCode) {
        codes.append(code + QLatin1Char(' ') + hoursText(hundredths));
    }
    // Singular wording is used only for a count of exactly 1, so 0 reads "0 employees, 0 records".
    QString totals =
        QStringLiteral("%1 %2, %3 %4, %5 hours")
            .arg(summary.employees)
            .arg(summary.employees == 1 ? QStringLiteral("employee") : QStringLiteral("employees"))
            .arg(summary.records)
            .arg(summary.records == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                 hoursText(summary.totalHundredths));
    // The per-code list is added only when at least one record was counted.
    if (!codes.isEmpty()) {
        totals += QStringLiteral(" (%1)").arg(codes.join(QStringLiteral(", ")));
    }
    return {periodText(summary), QStringLiteral("groups: ") + groups.join(QStringLiteral(", ")),
            totals};
}

QJsonObject summaryJson(const ExportSummary& summary) {
    const exporting::TExportRequest& request = summary.request;
    QJsonArray groups;
    for (const exporting::TGroup* group : summary.groups) {
        groups.append(group->GroupNo);
    }
    // Codes are data, not keys: a list, in the file's order of codes.
    QJsonArray byCode;
    for (const auto& [code, hundredths] : summary.hundredthsByCode) {
        byCode.append(
            QJsonObject{{QStringLiteral("code"), code},
                        {QStringLiteral("hours"), static_cast<double>(hundredths) / 100}});
    }
    // With no period, "period", "kind" and "month_day" are null, and only the dates describe the
    // export.
    const bool period = request.PeriodNumber != 0;
    return {
        {QStringLiteral("period"),
         period ? QJsonValue(request.PeriodNumber) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("kind"), period ? QJsonValue(exporting::payPeriodCaption(request.PayKind))
                                        : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("month_day"), period && isMonthlyByDay(request.PayKind)
                                          ? QJsonValue(request.MonthDay)
                                          : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("from"), request.FromDate.toString(Qt::ISODate)},
        {QStringLiteral("to"), request.ToDate.toString(Qt::ISODate)},
        {QStringLiteral("dates_given"), summary.datesGiven},
        {QStringLiteral("groups"), groups},
        {QStringLiteral("employees"), summary.employees},
        {QStringLiteral("records"), summary.records},
        {QStringLiteral("hours"), static_cast<double>(summary.totalHundredths) / 100},
        {QStringLiteral("hours_by_code"), byCode}};
}

}  // namespace quelm::cli
