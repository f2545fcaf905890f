#pragma once

#include <QPageSize>
#include <QString>

#include <optional>

namespace quelm::cli {

// "a4", "letter", or empty for the locale's own paper (Letter where the locale measures in
// inches, as in the United States, A4 elsewhere); nullopt for any other name.
std::optional<QPageSize> reportPageSize(const QString& name);

// Where a report goes and how it is printed.
struct ReportFile {
    QString file;
    QString title;
    QPageSize pageSize;
    // The company the report is of: the file takes its group and its group's permissions.
    QString company;
};

// Lays out the report's HTML on pages of its size, "Page x of y" at the foot of each and no
// heading left alone at a page's foot, and writes it as a PDF, replacing the file only once the
// whole report is written. Failures throw quelm::Error.
void writeReportPdf(const QString& html, const ReportFile& report);

}  // namespace quelm::cli
