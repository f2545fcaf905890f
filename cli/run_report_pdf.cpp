#include "cli/run_report_pdf.h"

#include "common/checked_save_file.h"
#include "common/error.h"

#include <QBuffer>
#include <QLocale>
#include <QPdfWriter>
#include <QTextDocument>

namespace quelm::cli {

std::optional<QPageSize> reportPageSize(const QString& name) {
    if (name.isEmpty()) {
        return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                             ? QPageSize::Letter
                             : QPageSize::A4);
    }
    if (name.compare(QLatin1String("a4"), Qt::CaseInsensitive) == 0) {
        return QPageSize(QPageSize::A4);
    }
    if (name.compare(QLatin1String("letter"), Qt::CaseInsensitive) == 0) {
        return QPageSize(QPageSize::Letter);
    }
    return std::nullopt;
}

void writeReportPdf(const QString& html, const QString& title, const QPageSize& pageSize,
                    const QString& file) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("quelm-payroll"));
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    if (const std::optional<QString> failure = saveFileContents(file, bytes)) {
        throw Error(QStringLiteral("Cannot write the report %1: %2").arg(file, *failure));
    }
}

}  // namespace quelm::cli
