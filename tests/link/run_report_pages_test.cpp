// The printed report of a run over pages: numbered "x of y", no heading alone at a page's foot,
// and the file shared as the company is.

#include "tests/link/run_fixture.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

namespace quelm::link::testing {
namespace {

using quelm::testing::outputOf;
using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;

constexpr int kEmployees = 90;

class RunReportPagesTest : public RunTest {
protected:
    // A run over many employees, each with one to three lines: tables of three heights, so that
    // page feet fall at every point of an employee's table.
    void SetUp() override {
        RunTest::SetUp();
        makeCompanyOf(kEmployees, {{10, 8.5, 8.5, 0}, {20, 13, 13, 0}, {30, 9, 9, 0}});
        QByteArray file;
        for (int i = 0; i < kEmployees; ++i) {
            for (int rate = 1; rate <= i % 3 + 1; ++rate) {
                file += QByteArray::number(1000 + i) + ',' + QByteArray::number(rate) + ",7.5\r\n";
            }
        }
        ASSERT_EQ(pass(file).linesPosted, kEmployees * 2);
    }

    QString report() {
        const QString pdf = path("run.pdf");
        const ProgramRun written =
            runQuelmPayroll({"history", "1", "--pdf", pdf, "--page-size", "a4"});
        EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
        return pdf;
    }
};

TEST_F(RunReportPagesTest, EveryPageSaysWhichOfHowManyAndNoHeadingEndsAPage) {
    const QStringList pages =
        outputOf("pdftotext", {"-layout", report(), "-"}).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3) << "too few pages to show page feet";
    static const QRegularExpression heading(
        QStringLiteral("^(\\d+ F S|Totals per payment line|Refused lines)$"));
    static const QRegularExpression columnNames(
        QStringLiteral("^(Line\\s+)?Payment\\s+Hours before"));
    int headings = 0;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page + 1);
        QStringList lines;
        for (const QString& line : pages[page].split('\n')) {
            if (!line.trimmed().isEmpty()) {
                lines.append(line.trimmed());
            }
        }
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.takeLast(),
                  QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size()));
        // Neither a heading nor a heading with its columns' names and none of its rows.
        EXPECT_FALSE(heading.match(lines.last()).hasMatch()) << lines.last().toStdString();
        EXPECT_FALSE(columnNames.match(lines.last()).hasMatch()) << lines.last().toStdString();
        headings += static_cast<int>(lines.filter(heading).size());
    }
    EXPECT_EQ(headings, kEmployees + 2);
}

// Another clerk of the company's group can read the report, as they can the company; others as
// little as the company lets them.
TEST_F(RunReportPagesTest, TheReportTakesTheCompanysPermissions) {
    for (const QFileDevice::Permissions mode :
         {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
              QFileDevice::WriteGroup,
          QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)}) {
        SCOPED_TRACE(mode.toInt());
        ASSERT_TRUE(QFile::setPermissions(storePath(),
                                          mode | QFileDevice::ReadUser | QFileDevice::WriteUser));
        struct stat company {};
        struct stat written {};
        ASSERT_EQ(stat(QFile::encodeName(storePath()).constData(), &company), 0);
        ASSERT_EQ(stat(QFile::encodeName(report()).constData(), &written), 0);
        EXPECT_EQ(written.st_mode & 0777, company.st_mode & 0777);
    }
}

}  // namespace
}  // namespace quelm::link::testing
