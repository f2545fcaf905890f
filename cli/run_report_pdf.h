#pragma once

#include <QPageSize>
#include <QString>

#include <optional>

namespace quelm::cli {

// "a4", "letter", or empty for the locale's own paper (Letter where the locale measures in
// inches, as in the United States, A4 elsewhere); nullopt for any other name.
std::optional<QPageSize> reportPageSize(const QString& name);

// Lays out the report's HTML on pages of `pageSize` and writes it to `file` as a PDF, replacing
// the file only once the whole report is written. Failures throw quelm::Error.
void writeReportPdf(const QString& html, const QString& title, const QPageSize& pageSize,
                    const QString& file);

}  // namespace quelm::cli
