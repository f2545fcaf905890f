/*
 * Tests how the link's export text files are read line by line, and how an error list is saved in
 * the same format, inside a temporary folder. The tests expect reading to decode Windows-1252, to
 * accept CRLF, a lone LF or a lone CR as a line end, to keep empty lines and to count a last line
 * that has no line end. Saving is expected to put CRLF after every line and to replace an earlier
 * file. On failure it must leave the earlier file as it was and report an Error that names the
 * file and the cause.
 */
#include "common/error.h"
#include "link/error_list_file.h"
#include "link/export_file_lines.h"
#include "tests/link/case_names.h"
#include "tests/support/error_text.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quelm::link {
namespace {

using quelm::link::testing::PrintTo;

using ExportFileTest = quelm::testing::TempFolderTest;

// name labels the instance in listings and in generated test names, bytes is the raw file content,
// and lines is the expected result of reading it.
struct LinesCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class ExportFileLinesTest : public quelm::testing::TempFolderTest,
                            public ::testing::WithParamInterface<LinesCase> {};

TEST_P(ExportFileLinesTest, CountsEveryLineAsATextFileHasThem) {
    const QString file = writeFile("APAY.TXT", GetParam().bytes);
    EXPECT_EQ(readExportFileLines(file), GetParam().lines);
}

// The lambda turns each case's name into the test name suffix, so each name must be a valid test
// name part and unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Endings, ExportFileLinesTest,
    ::testing::Values(LinesCase{"Empty", "", {}},
                      LinesCase{"CrLf", "1,1,2\r\n2,1,3\r\n", {"1,1,2", "2,1,3"}},
                      LinesCase{"LastLineWithoutEnd", "1,1,2\r\n2,1,3", {"1,1,2", "2,1,3"}},
                      LinesCase{"EmptyLinesCount", "\r\n\r\n1\r\n", {"", "", "1"}},
                      LinesCase{"LoneLineFeedsAndReturns", "a\nb\rc", {"a", "b", "c"}},
                      LinesCase{"Windows1252",
                                "Gr\xfc\xdf"
                                "e,1,\x80",
                                {"Grüße,1,€"}}),
    [](const ::testing::TestParamInfo<LinesCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(ExportFileTest, AMissingFileCannotBeOpened) {
    EXPECT_THROW(readExportFileLines(path("none.txt")), Error);
}

TEST_F(ExportFileTest, SavedErrorListReadsBackEqualToTheList) {
    // The empty last entry checks that an empty line is written and read back rather than dropped
    // at the end of the file.
    const QStringList errors{"Unable to Find Employee ONeil",
                             "Rate 0 does not exists for Employee A1 - J Smith",
                             "Unable to Find Employee Grüße €", ""};
    const QString file = path("SageErrors.txt");
    saveErrorList(file, errors);

    // These are the same bytes that the Windows1252 read case decodes, so saving uses the encoding
    // that reading expects.
    const QByteArray bytes = readFile(file);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(
        bytes.contains("Gr\xfc\xdf"
                       "e \x80"));
    EXPECT_EQ(readExportFileLines(file), errors);
}

TEST_F(ExportFileTest, SavingReplacesAnOlderFile) {
    const QString file = writeFile("SageErrors.txt", "old line one\r\nold line two\r\n");
    saveErrorList(file, {"new"});
    EXPECT_EQ(readFile(file), "new\r\n");
}

TEST_F(ExportFileTest, SavingIntoAMissingFolderFails) {
    EXPECT_THROW(saveErrorList(path("no/such/folder/SageErrors.txt"), {"x"}), Error);
}

TEST_F(ExportFileTest, SavingOnAFullDiskKeepsTheOlderFileAndNamesTheCause) {
    QDir().mkpath(path(QStringLiteral("disk")));
    quelm::testing::FullDisk disk(path(QStringLiteral("disk")));
    const QString file = writeFile(QStringLiteral("disk/SageErrors.txt"), "old line\r\n");
    // The older file is written before the disk is filled, so only the new save meets the full
    // disk; the message must match exactly, with the cause text supplied by FullDisk.
    disk.fill();
    EXPECT_EQ(quelm::testing::errorTextOf([&] { saveErrorList(file, {"new"}); }),
              QStringLiteral("Cannot create file \"%1\". %2").arg(file, disk.cause()));
    EXPECT_EQ(readFile(file), "old line\r\n");
}

}  // namespace
}  // namespace quelm::link
