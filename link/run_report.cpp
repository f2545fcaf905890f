/*
 * Turns one journal run and its recorded changes into HTML for a printable document. heading lays
 * out the run's facts as a two-column table. runReportHtml then walks the posted effects of the
 * changes, opening a table whenever the employee changes and adding each effect's hours into a
 * total per payment reference. It then prints those totals and every change that carries a
 * refusal. row and fact paste their cells in as given, so text taken from the journal goes through
 * escaped first.
 */
#include "link/run_report.h"

#include "common/figure_text.h"
#include "link/journal_effects.h"

#include <QMap>

namespace quelm::link {

namespace {

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Each cell goes inside a pair of the given tag, td by default and th for header rows, and is not
// escaped here.
QString row(const QStringList& cells, const QString& tag = QStringLiteral("td")) {
    QString html = QStringLiteral("<tr>");
    for (const QString& cell : cells) {
        html += QStringLiteral("<%1>%2</%1>").arg(tag, cell);
    }
    return html + QStringLiteral("</tr>");
}

QString fact(const QString& name, const QString& value) {
    return row({QStringLiteral("<b>%1</b>").arg(name), value});
}

// Who, when, which file.
QString heading(const JournalRun& run, const QString& company) {
    QString html = QStringLiteral("<h2>Posting run %1</h2><table cellpadding=\"2\" width=\"100%\">")
                       .arg(run.run);
    html += fact(QStringLiteral("Company"), escaped(company));
    html += fact(QStringLiteral("State"), escaped(runStateName(run.state)));
    html += fact(QStringLiteral("Started"), run.started.toLocalTime().toString(Qt::ISODate));
    // A run still pending has no valid end time, so its cell is left empty.
    html += fact(QStringLiteral("Ended"),
                 run.ended.isValid() ? run.ended.toLocalTime().toString(Qt::ISODate) : QString());
    html +=
        fact(QStringLiteral("User"), escaped(run.systemUser) + QStringLiteral(" (payroll user ") +
                                         escaped(run.payrollUser) + u')');
    html += fact(QStringLiteral("Program"), escaped(run.program));
    // An undo names the run it takes back in place of the file, period, size and hash; the period
    // appears only when the export handed one over.
    if (run.undoes != 0) {
        html += fact(QStringLiteral("Undoes"), QStringLiteral("run %1").arg(run.undoes));
    } else {
        html += fact(QStringLiteral("File"), escaped(run.file));
        if (!run.period.isEmpty()) {
            html += fact(QStringLiteral("Period"), escaped(run.period));
        }
        html += fact(QStringLiteral("Size"), QStringLiteral("%1 bytes").arg(run.fileSize));
        // Small enough to stay on one line, on Letter as on A4.
        html +=
            fact(QStringLiteral("SHA-256"),
                 QStringLiteral("<span style=\"font-family: monospace; font-size: 7pt\">%1</span>")
                     .arg(run.sha256));
    }
    html += QStringLiteral("</table>");
    for (const QString& warning : run.warnings) {
        html += QStringLiteral("<p><i>%1</i></p>").arg(escaped(warning));
    }
    return html;
}

struct Totals {
    double hoursBefore = 0;
    double hoursAfter = 0;
};

}  // namespace

QString runReportHtml(const JournalRun& run, const std::vector<JournalChange>& changes,
                      const QString& company) {
    QString html = heading(run, company);
    const QStringList columns = {QStringLiteral("Line"),         QStringLiteral("Payment"),
                                 QStringLiteral("Hours before"), QStringLiteral("Hours after"),
                                 QStringLiteral("Rate before"),  QStringLiteral("Rate after")};
    const QString table = QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "width=\"100%\">");
    // One table per employee, in the order the file first names them.
    const std::vector<LineEffect> effects = effectsOf(changes, LineOutcome::Posted);
    // Keyed by payment reference, and QMap keeps its keys ascending, so the totals table lists
    // references in numeric order whatever the file order.
    QMap<std::int32_t, Totals> totals;
    // The employee whose table is open; empty until an effect opens one.
    std::optional<std::int32_t> employee;
    for (const LineEffect& effect : effects) {
        // A change of employee closes the open table, if there is one, and starts a heading and
        // header row for the new employee.
        if (employee != effect.employee) {
            html += employee ? QStringLiteral("</table>") : QString();
            html += QStringLiteral("<h3>%1 %2</h3>")
                        .arg(escaped(effect.worksNumber), escaped(effect.employeeName));
            html += table + row(columns, QStringLiteral("th"));
            employee = effect.employee;
        }
        html += row({QString::number(effect.line), QString::number(effect.paymentReference),
                     figureText(effect.hoursBefore), figureText(effect.hoursAfter),
                     figureText(effect.rateBefore), figureText(effect.rateAfter)});
        // Totals run across employees: payment 10 going from 5 to 8 hours for one employee and
        // staying at 3 for another totals 8 hours before and 11 after.
        Totals& total = totals[effect.paymentReference];
        total.hoursBefore += effect.hoursBefore;
        total.hoursAfter += effect.hoursAfter;
    }
    // The employee is set only if some effect was shown, so this tells whether a table is still
    // open.
    if (employee) {
        html += QStringLiteral("</table>");
    } else {
        html += QStringLiteral("<p>No payment line was changed.</p>");
    }
    // The totals table is printed even when no line changed, with only its header row.
    html += QStringLiteral("<h3>Totals per payment line</h3>") + table +
            row({QStringLiteral("Payment"), QStringLiteral("Hours before"),
                 QStringLiteral("Hours after")},
                QStringLiteral("th"));
    for (auto total = totals.cbegin(); total != totals.cend(); ++total) {
        html += row({QString::number(total.key()), figureText(total->hoursBefore),
                     figureText(total->hoursAfter)});
    }
    html += QStringLiteral("</table><h3>Refused lines</h3>");
    QString refused;
    // Refusals come from all changes rather than the posted effects, so lines refused before a
    // payment line was found are listed too.
    for (const JournalChange& change : changes) {
        if (!change.refusal.isEmpty()) {
            refused += row({QString::number(change.line), escaped(change.refusal)});
        }
    }
    html += refused.isEmpty() ? QStringLiteral("<p>None.</p>")
                              : table +
                                    row({QStringLiteral("Line"), QStringLiteral("Refusal")},
                                        QStringLiteral("th")) +
                                    refused + QStringLiteral("</table>");
    return html;
}

}  // namespace quelm::link
