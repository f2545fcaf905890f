// Every command option that writes a file the user names refuses the same files: those the
// system lives on, and those that saving would turn into a plain file.

#include "link/posting_journal.h"
#include "platform/payroll_store/company_json.h"
#include "tests/link/run_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <ostream>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace quelm::link::testing {
namespace {

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;

// A command that writes OUT: how it is called, and how it names the file it reads.
struct WritingCommand {
    const char* name;
    std::function<QStringList(const QString& dataFile, const QString& out)> arguments;
    const char* option;
    const char* readFileIs;
};

// ctest names a case by its command.
void PrintTo(const WritingCommand& command, std::ostream* out) {
    *out << command.name;
}

// Standard error without the note Qt's windowing prints where the session has no runtime folder
// (XDG_RUNTIME_DIR), as history --pdf lays its text out through it.
QString withoutRuntimeNote(const QString& err) {
    QStringList lines = err.split(u'\n');
    lines.removeIf([](const QString& line) { return line.startsWith("QStandardPaths: "); });
    return lines.join(u'\n');
}

class OutputTargetTest : public RunTest, public ::testing::WithParamInterface<WritingCommand> {
protected:
    // The bytes of a file, or of nothing when it is none.
    static QByteArray bytesOf(const QString& file) {
        return QFileInfo(file).isFile() ? readFile(file) : QByteArray();
    }
};

// OUT is replaced whole: a file the system lives on is refused before anything is read, posted
// or written, and the company and its journal keep every byte.
TEST_P(OutputTargetTest, RefusesFilesOfTheSystemAndWhatSavingWouldReplaceByAPlainFile) {
    const WritingCommand& command = GetParam();
    // The journal exists: a run posted the file before.
    writeFile("APAY.TXT", "999,1,5\r\n123,1,5\r\n");
    ASSERT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 1);
    const QString journal = PostingJournal::pathFor(storePath());
    ASSERT_TRUE(QFileInfo(journal).isFile());

    const QString ini = writeFile("windows/QUELM.INI", "[Payroll]\r\n");
    const QString hive = registry.hiveFile(Hive::CurrentUser);
    QFile::link(storePath(), path("company-link.mdb"));
    QFile::link(journal, path("journal-link"));
    QDir().mkpath(path("folder"));
    const QString readOnly = writeFile("read-only.txt", "kept");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    const QString company = storePath();
    const QString besideIt = "is a file the payroll company " + company + " keeps beside it";
    struct Refusal {
        QString out;
        QString why;
    };
    std::vector<Refusal> kCases = {
        {dataFile, QStringLiteral("is ") + command.readFileIs},
        {company, "is the payroll company (DBFile of the link settings)"},
        {path("company-link.mdb"), "is the payroll company (DBFile of the link settings)"},
        {path("./registry/../payroll.mdb"), "is the payroll company (DBFile of the link settings)"},
        {hive, "is a registry file of the system"},
        {path("windows/quelm.ini"), "is an ini file of the system"},
        {ini, "is an ini file of the system"},
        {path("folder"), "is a folder"},
        {path("missing/out.txt"), "the folder does not exist"},
        {path("fifo"), "is not a regular file"},
        {company + "-wal", besideIt},
        {company + "-journal", besideIt},
        {company + ".lck", besideIt},
        {company + ".postings.lck", besideIt},
        {journal, besideIt},
        {path("journal-link"), besideIt},
        {journal + "-journal", besideIt},
        {hive + ".lock", "is the lock file of the registry file " + hive},
    };
    if (::geteuid() != 0) {
        // The superuser writes anywhere, and could replace a device of the system.
        kCases.push_back({readOnly, "cannot be written"});
        kCases.push_back({"/dev/full", "is not a regular file"});
    } else {
        // Device nodes of the test's own, never the system's: /dev/null and /dev/full.
        for (const auto& [name, minor] : {std::pair{"null", 3}, std::pair{"full", 7}}) {
            const QString node = path(QString::fromLatin1(name));
            if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, minor)) ==
                0) {
                kCases.push_back({node, "is not a regular file"});
            }
        }
    }
    const QByteArray companyBytes = readFile(company);
    const QByteArray journalBytes = readFile(journal);
    for (const auto& refused : kCases) {
        SCOPED_TRACE(refused.out.toStdString());
        const bool wasFile = QFileInfo(refused.out).isFile();
        const QByteArray kept = bytesOf(refused.out);
        const ProgramRun result = runQuelmPayroll(command.arguments(dataFile, refused.out));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(withoutRuntimeNote(result.err),
                  QStringLiteral("error: %1 %2: %3\n")
                      .arg(QLatin1String(command.option), refused.out, refused.why));
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(QFileInfo(refused.out).isFile(), wasFile);
        EXPECT_EQ(bytesOf(refused.out), kept);
        EXPECT_EQ(readFile(company), companyBytes);
        EXPECT_EQ(readFile(journal), journalBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OutputTargetTest,
    ::testing::Values(WritingCommand{"PassSaveErrors",
                                     [](const QString& dataFile, const QString& out) {
                                         return QStringList{"pass", dataFile, "--save-errors", out};
                                     },
                                     "--save-errors", "the export file being passed"},
                      WritingCommand{"HistoryPdf",
                                     [](const QString&, const QString& out) {
                                         return QStringList{"history", "1", "--pdf", out};
                                     },
                                     "--pdf", "the export file of run 1"}),
    [](const ::testing::TestParamInfo<WritingCommand>& caseInfo) { return caseInfo.param.name; });

using ReportFileTest = RunTest;

// A report that cannot be written whole is an error, and no part of it is left.
TEST_F(ReportFileTest, AReportOnAFullDiskIsAnErrorAndLeavesNoFile) {
    writeFile("APAY.TXT", "123,1,5\r\n");
    ASSERT_EQ(runQuelmPayroll({"pass", dataFile}).exitCode, 0);
    QDir().mkpath(path("reports"));
    quelm::testing::FullDisk disk(path("reports"));
    disk.fill();
    const QString pdf = path("reports/run.pdf");
    const ProgramRun report = runQuelmPayroll({"history", "1", "--pdf", pdf});
    EXPECT_EQ(report.exitCode, 2);
    EXPECT_EQ(withoutRuntimeNote(report.err),
              QStringLiteral("error: Cannot write the report %1: %2\n").arg(pdf, disk.cause()));
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
}  // namespace quelm::link::testing
