/*
 * Checks CheckSdoVersion against installations built in a temporary folder and registry. Each
 * installation has an App Paths entry naming the program, an optional "Path" folder, the program
 * file, and a library with a chosen name, size and modification time. Every parameter case says
 * whether the check passes. Together the cases fix the exact size, a window under two hours either
 * side of the expected time, even-second rounding of file times, and where and by what name the
 * library is found.
 */
#include "link/sdo_version_check.h"

#include "common/format_settings.h"
#include "platform/registry/registry.h"
#include "tests/link/case_names.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quelm::link {
namespace {

using quelm::link::testing::PrintTo;

const QString kAppPaths =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PAYROLL.EXE");
constexpr qint64 kRightSize = 287744;

// The defaults describe an installation that passes, and each case changes only the fields it
// names.
struct Installation {
    const char* name;
    bool appPathsEntry = true;
    bool programExists = true;
    enum { FolderWithSeparator, FolderWithoutSeparator, NoFolder } pathValue = FolderWithSeparator;
    const char* library = "PaySdo320.dll";  // null: none
    const char* written = "26/02/2026 06:12";
    qint64 size = kRightSize;
    bool passes = true;
};

class CheckSdoVersionTest : public quelm::testing::TempFolderTest,
                            public ::testing::WithParamInterface<Installation> {
protected:
    // The program is written only when it should exist, yet the App Paths default value names it
    // either way.
    void install(const Installation& given) {
        const QString folder = path("payroll");
        QDir().mkpath(folder);
        const QString program = folder + "/PAYROLL.EXE";
        if (given.programExists) {
            writeFile("payroll/PAYROLL.EXE", "program");
        }
        if (given.library != nullptr) {
            const QString library =
                writeFile(QStringLiteral("payroll/") + given.library, QByteArray(given.size, '\0'));
            QFile file(library);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The time is set after the file is written, since writing it would change the time
            // again.
            ASSERT_TRUE(
                file.setFileTime(parseDateTime(given.written), QFileDevice::FileModificationTime));
        }
        if (!given.appPathsEntry) {
            return;
        }
        registry.createKey(Hive::LocalMachine, kAppPaths);
        registry.writeString(Hive::LocalMachine, kAppPaths, QString(), program);
        // NoFolder writes no "Path" value at all.
        if (given.pathValue == Installation::FolderWithSeparator) {
            registry.writeString(Hive::LocalMachine, kAppPaths, "Path", folder + "/");
        } else if (given.pathValue == Installation::FolderWithoutSeparator) {
            registry.writeString(Hive::LocalMachine, kAppPaths, "Path", folder);
        }
    }

    Registry registry{path("registry")};
};

TEST_P(CheckSdoVersionTest, JudgesTheInstalledLibrary) {
    install(GetParam());
    EXPECT_EQ(CheckSdoVersion(registry), GetParam().passes);
}

// Turns a braced designated initializer into an Installation, whose type ::testing::Values could
// not deduce from the braces.
Installation with(Installation given) {
    return given;
}

// Cases missing the entry, the program or the library pass even with a wrong size, so a failure
// comes only from a library the check finds. The upper-case name, the folder without a separator,
// and the case with no "Path" all fail on a wrong size, which shows the library is found in each.
// Exactly two hours off fails, and just under passes.
INSTANTIATE_TEST_SUITE_P(
    Installations, CheckSdoVersionTest,
    ::testing::Values(
        with({.name = "NoAppPathsEntry", .appPathsEntry = false, .size = 1}),
        with({.name = "ProgramMissing", .programExists = false, .size = 1}),
        with({.name = "LibraryMissing", .library = nullptr}), with({.name = "BuildTimeAndSize"}),
        with({.name = "OneHourEighteenLater", .written = "26/02/2026 07:30"}),
        with({.name = "TwoHoursEighteenLater", .written = "26/02/2026 08:30", .passes = false}),
        with({.name = "JustUnderTwoHoursLater", .written = "26/02/2026 08:11:58"}),
        with({.name = "ExactlyTwoHoursLater", .written = "26/02/2026 08:12", .passes = false}),
        with({.name = "JustUnderTwoHoursEarlier", .written = "26/02/2026 04:12:02"}),
        // File dates keep even seconds: 04:12:01 counts as 04:12:00, two hours before.
        with({.name = "OddSecondRoundsDown", .written = "26/02/2026 04:12:01", .passes = false}),
        with({.name = "OtherDay", .written = "25/02/2026 06:12", .passes = false}),
        with({.name = "OneByteMore", .size = kRightSize + 1, .passes = false}),
        with({.name = "NameInOtherCase", .library = "PAYSDO320.DLL", .size = 10, .passes = false}),
        with({.name = "FolderWithoutSeparator",
              .pathValue = Installation::FolderWithoutSeparator,
              .size = 10,
              .passes = false}),
        // Without a "Path" the library is looked for beside the program.
        with({.name = "NoPathValueLooksBesideProgram",
              .pathValue = Installation::NoFolder,
              .size = 10,
              .passes = false}),
        with({.name = "NoPathValueRightLibrary", .pathValue = Installation::NoFolder})),
    [](const ::testing::TestParamInfo<Installation>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace quelm::link
