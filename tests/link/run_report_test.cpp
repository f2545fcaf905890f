#include "link/run_report.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <vector>

namespace quelm::link {
namespace {

JournalChange posted(int line, std::int32_t employee, double hoursBefore, double hoursAfter,
                     double rateBefore, double rateAfter) {
    JournalChange change;
    change.line = line;
    change.worksNumber = QString::number(employee);
    change.employee = employee;
    change.employeeIndex = employee;
    change.employeeName = QStringLiteral("Employee %1").arg(employee);
    change.position = 0;
    change.paymentReference = 10;
    change.hoursBefore = hoursBefore;
    change.hoursAfter = hoursAfter;
    change.rateBefore = rateBefore;
    change.rateAfter = rateAfter;
    change.outcome = LineOutcome::Posted;
    return change;
}

// The cells of the table rows whose first cell is a number, by that number's table: the lines
// (six cells) and the totals (three).
std::vector<QStringList> rowsOf(const QString& html, int cells) {
    std::vector<QStringList> rows;
    static const QRegularExpression row(QStringLiteral("<tr>((?:<td>[^<]*</td>)+)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td>([^<]*)</td>"));
    for (auto match = row.globalMatch(html); match.hasNext();) {
        QStringList values;
        for (auto inner = cell.globalMatch(match.next().captured(1)); inner.hasNext();) {
            values.append(inner.next().captured(1));
        }
        if (values.size() == cells) {
            rows.push_back(values);
        }
    }
    return rows;
}

// The report shows what the journal holds, as history prints it, so that the rows of a payment
// line add up to its printed total: thousandths of hours and rates of three decimals included.
TEST(RunReportTest, PrintsHoursAndRatesAsTheJournalHoldsThemSoRowsAddUpToTheTotals) {
    JournalRun run;
    run.run = 1;
    run.state = RunState::Applied;
    const std::vector<JournalChange> changes = {
        posted(1, 1, 0, 0.001, 7.125, 7.125),
        posted(2, 2, 0.1, 0.2, 7, 7.125),
        posted(3, 3, 0.2, 0.001, 12.5, 7.125),
    };
    const QString html = runReportHtml(run, changes, QStringLiteral("payroll.mdb"));

    const std::vector<QStringList> lines = rowsOf(html, 6);
    ASSERT_EQ(lines.size(), 3U) << html.toStdString();
    EXPECT_EQ(lines[0], (QStringList{"1", "10", "0", "0.001", "7.125", "7.125"}));
    EXPECT_EQ(lines[1], (QStringList{"2", "10", "0.1", "0.2", "7", "7.125"}));
    EXPECT_EQ(lines[2], (QStringList{"3", "10", "0.2", "0.001", "12.5", "7.125"}));

    const std::vector<QStringList> totals = rowsOf(html, 3);
    ASSERT_EQ(totals.size(), 1U) << html.toStdString();
    EXPECT_EQ(totals[0], (QStringList{"10", "0.3", "0.202"}));
    double before = 0;
    double after = 0;
    for (const QStringList& line : lines) {
        before += line[2].toDouble();
        after += line[3].toDouble();
    }
    EXPECT_DOUBLE_EQ(totals[0][1].toDouble(), before);
    EXPECT_DOUBLE_EQ(totals[0][2].toDouble(), after);
}

}  // namespace
}  // namespace quelm::link
