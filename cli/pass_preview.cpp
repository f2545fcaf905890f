/*
 * Turns a link::RunPreview, the outcome of a dry run, into either a JSON object or readable lines.
 * Both walk the preview's lines in order. A line that sets no payment line shows only its number
 * and refusal text, and any other line shows its employee, payment and before and after figures.
 * The untouched lines and a summary built from the preview's counters follow.
 */
#include "cli/pass_preview.h"

#include "common/figure_text.h"
#include "common/printable_text.h"

#include <QJsonArray>

namespace quelm::cli {

namespace {

// The counters as the preview holds them; "lines" counts every line of the file, refused ones
// included.
QJsonObject summaryJson(const link::RunPreview& preview) {
    return {{QStringLiteral("lines"), static_cast<int>(preview.lines.size())},
            {QStringLiteral("employees_touched"), preview.employeesTouched},
            {QStringLiteral("hours_added"), preview.hoursAdded},
            {QStringLiteral("hours_removed"), preview.hoursRemoved},
            {QStringLiteral("rates_changed"), preview.ratesChanged}};
}

}  // namespace

QJsonObject previewJson(const link::RunPreview& preview) {
    QJsonArray lines;
    for (const link::JournalChange& line : preview.lines) {
        if (!line.setsPaymentLine()) {
            lines.append(QJsonObject{{QStringLiteral("line"), line.line},
                                     {QStringLiteral("refused"), line.refusal}});
            continue;
        }
        // Rates go into the JSON for every accepted line, whereas the text form shows them only
        // when the preview restores rates.
        lines.append(QJsonObject{{QStringLiteral("line"), line.line},
                                 {QStringLiteral("employee"), line.worksNumber},
                                 {QStringLiteral("payment"), line.paymentReference},
                                 {QStringLiteral("hours_before"), line.hoursBefore},
                                 {QStringLiteral("hours_after"), line.hoursAfter},
                                 {QStringLiteral("rate_before"), line.rateBefore},
                                 {QStringLiteral("rate_after"), line.rateAfter}});
    }
    // Each untouched line is reported with its current hours and rate; the text form calls these
    // lines kept.
    QJsonArray untouched;
    for (const link::UntouchedLine& line : preview.untouched) {
        untouched.append(QJsonObject{{QStringLiteral("employee"), line.worksNumber},
                                     {QStringLiteral("payment"), line.paymentReference},
                                     {QStringLiteral("hours"), line.hours},
                                     {QStringLiteral("rate"), line.rate}});
    }
    return {{QStringLiteral("lines"), lines},
            {QStringLiteral("untouched"), untouched},
            {QStringLiteral("summary"), summaryJson(preview)}};
}

void printPreview(QTextStream& out, const link::RunPreview& preview) {
    for (const link::JournalChange& line : preview.lines) {
        out << "line " << line.line << ": ";
        if (!line.setsPaymentLine()) {
            out << "refused: " << printableText(line.refusal) << '\n';
            continue;
        }
        out << "employee " << printableText(line.worksNumber) << ", payment "
            << line.paymentReference << ": hours " << figureText(line.hoursBefore) << " -> "
            << figureText(line.hoursAfter);
        if (preview.restoresRates) {
            out << ", rate " << figureText(line.rateBefore) << " -> " << figureText(line.rateAfter);
        }
        out << '\n';
    }
    for (const link::UntouchedLine& line : preview.untouched) {
        out << "kept: employee " << printableText(line.worksNumber) << ", payment "
            << line.paymentReference << " holds " << figureText(line.hours)
            << " hours the file does not set\n";
    }
    // Only exactly one changed rate is singular: 1 gives "1 rate changed", while 0 or 2 give
    // "rates changed". The other counts are not inflected.
    out << "summary: " << preview.lines.size() << " lines, " << preview.employeesTouched
        << " employees touched, " << figureText(preview.hoursAdded) << " hours added, "
        << figureText(preview.hoursRemoved) << " hours removed, " << preview.ratesChanged
        << (preview.ratesChanged == 1 ? " rate changed\n" : " rates changed\n");
    // Flushed so the preview reaches stdout before the caller writes its dry-run line on stderr.
    out.flush();
}

}  // namespace quelm::cli
