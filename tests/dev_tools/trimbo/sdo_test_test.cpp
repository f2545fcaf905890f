/*
 * Tests testSdo, which finds the payroll program through its App Paths registry key and looks for
 * PaySdo320.dll in the registered path or beside the program. It logs one line per step and ends
 * with a correct or an invalid verdict. The fixture registers a program in a temporary payroll
 * folder and writes a zero-filled library of a chosen size and modification time, so each test
 * sets up only the pieces its case needs. packedFileDate is checked on its own.
 */
#include "dev_tools/trimbo/sdo_test.h"

#include "common/format_settings.h"
#include "platform/registry/registry.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quelm::trimbo {
namespace {

const QString kAppPaths =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PAYROLL.EXE");
// The library size testSdo expects, as its Exp. Size line shows.
constexpr qint64 kRightSize = 287744;

class TestSdoTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        folder = path("payroll") + "/";
        program = folder + "PAYROLL.EXE";
        QDir().mkpath(folder);
    }

    void registerProgram(bool withPathValue = true) {
        registry.createKey(Hive::LocalMachine, kAppPaths);
        // The key's unnamed default value holds the program's full path; Path holds its folder
        // with a trailing slash.
        registry.writeString(Hive::LocalMachine, kAppPaths, QString(), program);
        if (withPathValue) {
            registry.writeString(Hive::LocalMachine, kAppPaths, "Path", folder);
        }
    }

    void installLibrary(const char* written, qint64 size = kRightSize) {
        writeFile("payroll/PAYROLL.EXE", "program");
        // The content does not matter: only the size and the modification time set below are
        // checked.
        QFile library(writeFile("payroll/PaySdo320.dll", QByteArray(size, '\0')));
        ASSERT_TRUE(library.open(QIODevice::ReadWrite));
        // setFileTime needs an open file, hence the ReadWrite open above; the time is parsed from
        // the DD/MM/YYYY HH:MM form the cases use.
        ASSERT_TRUE(library.setFileTime(parseDateTime(QString::fromLatin1(written)),
                                        QFileDevice::FileModificationTime));
    }

    Registry registry{path("registry")};
    QString folder;
    QString program;
};

TEST_F(TestSdoTest, ALibraryWrittenWithinTwoHoursLogsItsDetailsAndIsCorrect) {
    registerProgram();
    installLibrary("26/02/2026 07:30");
    // 07:30 is 1 hour 18 after the expected 06:12, inside the two hours allowed, and the size
    // matches, so the log ends correct.
    EXPECT_EQ(
        testSdo(registry),
        (QStringList{"Checking PaySdo320.dll version...", "  Program Name: " + program,
                     "  Program Path: " + folder, "  \"" + program + "\" Exists.",
                     "  Found " + folder + "PaySdo320.dll", "  Timestamp: 26/02/2026 07:30:00",
                     "           : 1549417408", "  File Size: 287744", "  Exp. Size: 287744",
                     "  Exp. Date: 26/02/2026 06:12:00", "  Year 2026/27",
                     "  PaySdo320.dll correct"}));
}

struct Installation {
    const char* name;
    const char* written;
    qint64 size;
};

class TestSdoInvalidTest : public TestSdoTest,
                           public ::testing::WithParamInterface<Installation> {};

TEST_P(TestSdoInvalidTest, LogsTheDetailsAndEndsInvalid) {
    registerProgram();
    installLibrary(GetParam().written, GetParam().size);
    const QStringList lines = testSdo(registry);
    // A rejected library still logs all twelve lines, with the invalid verdict last.
    EXPECT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.last(), "  ***** Invalid PaySdo320.dll *****");
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, TestSdoInvalidTest,
    ::testing::Values(Installation{"TwoHoursEighteenLater", "26/02/2026 08:30", kRightSize},
                      Installation{"OneByteShort", "26/02/2026 06:12", kRightSize - 1}),
    [](const auto& installation) { return std::string(installation.param.name); });

TEST_F(TestSdoTest, AMissingProgramIsInvalid) {
    registerProgram();
    // Without the program file the check stops after reporting it missing, before looking for the
    // library.
    EXPECT_EQ(testSdo(registry),
              (QStringList{"Checking PaySdo320.dll version...", "  Program Name: " + program,
                           "  Program Path: " + folder, "  \"" + program + "\" DOES NOT exist.",
                           "  ***** Invalid PaySdo320.dll *****"}));
}

TEST_F(TestSdoTest, NoAppPathsEntryIsInvalid) {
    // With no App Paths key, the name and path are logged empty and the verdict follows at once.
    EXPECT_EQ(testSdo(registry),
              (QStringList{"Checking PaySdo320.dll version...", "  Program Name: ",
                           "  Program Path: ", "  ***** Invalid PaySdo320.dll *****"}));
}

TEST_F(TestSdoTest, AMissingLibraryIsInvalid) {
    registerProgram();
    writeFile("payroll/PAYROLL.EXE", "program");
    const QStringList lines = testSdo(registry);
    // The first four lines are the heading, the name, the path and the program-exists line.
    EXPECT_EQ(lines.mid(4), (QStringList{"  Unable to find " + folder + "PaySdo320.dll",
                                         "  ***** Invalid PaySdo320.dll *****"}));
}

// Without a "Path" value the library is looked for beside the program.
TEST_F(TestSdoTest, WithoutAPathValueLooksBesideTheProgram) {
    registerProgram(false);
    installLibrary("26/02/2026 06:12");
    const QStringList lines = testSdo(registry);
    // The logged path is the program's own folder, trailing slash included.
    EXPECT_EQ(lines.at(2), "  Program Path: " + folder);
    EXPECT_EQ(lines.last(), "  PaySdo320.dll correct");
}

TEST(PackedFileDateTest, PacksYearMonthDayHourMinuteAndHalfSeconds) {
    EXPECT_EQ(packedFileDate(QDateTime(QDate(2026, 2, 26), QTime(6, 12))), 1549414784u);
    // Packs 1980-01-01 00:00:59 as year offset 0, month 1 at bit 21, day 1 at bit 16, and 59
    // seconds as 29 half-seconds in the low bits.
    EXPECT_EQ(packedFileDate(QDateTime(QDate(1980, 1, 1), QTime(0, 0, 59))),
              (1u << 21) | (1u << 16) | 29u);
}

}  // namespace
}  // namespace quelm::trimbo
