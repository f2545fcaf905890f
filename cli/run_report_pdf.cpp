#include "cli/run_report_pdf.h"

#include "common/checked_save_file.h"
#include "common/error.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace quelm::cli {

namespace {

// Room under each page's text for "Page x of y".
constexpr qreal kFooterPoints = 20;

int pageOf(const QTextDocument& document, const QTextBlock& block) {
    const QRectF place = document.documentLayout()->blockBoundingRect(block);
    return static_cast<int>(place.top() / document.pageSize().height());
}

// What a heading must share its page with: the first data row of the table after it (its first
// row holds the column names), else the block after it.
QTextBlock keptWith(const QTextBlock& heading) {
    const QTextBlock next = heading.next();
    if (const QTextTable* table = QTextCursor(next).currentTable()) {
        return table->cellAt(std::min(1, table->rows() - 1), 0).firstCursorPosition().block();
    }
    return next;
}

// No heading stays alone at a page's foot: one whose rows start on the next page goes there too.
// Headings are taken from the top, so that each move is laid out before the next is judged.
void keepHeadingsWithTheirRows(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || !block.next().isValid() ||
            pageOf(document, block) == pageOf(document, keptWith(block))) {
            continue;
        }
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
        // Laid out whole again: a layout redone only from the change leaves later blocks unlaid.
        document.setPageSize(document.pageSize());
    }
}

// Each page's share of the laid out document, with "Page x of y" under it.
bool printPages(QTextDocument& document, QPdfWriter& writer) {
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    const QRectF paper = writer.pageLayout().paintRectPixels(writer.resolution());
    const qreal footer = kFooterPoints * writer.resolution() / 72.0;
    const QSizeF body(paper.width(), paper.height() - footer);
    document.setPageSize(body);
    keepHeadingsWithTheirRows(document);
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !writer.newPage()) {
            return false;
        }
        const QRectF shown(0, page * body.height(), body.width(), body.height());
        painter.save();
        painter.translate(0, -shown.top());
        painter.setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.drawText(QRectF(0, body.height(), body.width(), footer),
                         Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
    }
    return painter.end();
}

}  // namespace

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

void writeReportPdf(const QString& html, const ReportFile& report) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("quelm-payroll"));
        writer.setPageSize(report.pageSize);
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        QTextDocument document;
        // Laid out in the writer's own units, so that text keeps its size in points.
        document.documentLayout()->setPaintDevice(&writer);
        document.setHtml(html);
        if (!printPages(document, writer)) {
            throw Error(
                QStringLiteral("Cannot write the report %1: its pages could not be laid out")
                    .arg(report.file));
        }
    }
    if (const std::optional<QString> failure =
            saveFileContents(report.file, bytes, std::nullopt, report.company)) {
        throw Error(QStringLiteral("Cannot write the report %1: %2").arg(report.file, *failure));
    }
}

}  // namespace quelm::cli
