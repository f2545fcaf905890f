// The built link library driven as its callers drive it: loaded by bare name, PassHoursToSage
// called with a long-string argument, its windows answered as a user would.

#include "common/export_abi.h"
#include "platform/library/deliverable_library.h"
#include "platform/payroll_store/company_store.h"
#include "platform/registry/registry.h"
#include "tests/support/company_fixture.h"
#include "tests/support/modal_window_closer.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <clocale>
#include <string>

namespace quelm::link {
namespace {

using quelm::testing::ModalWindowCloser;

class PassHoursExportTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        Registry registry(path("registry"));
        quelm::testing::installCompanyWithSettings(QStringLiteral("ann_and_bob_company"),
                                                   path("payroll.mdb"), registry);
    }

    // Calls the export of the built library on the file and returns what its windows showed.
    QStringList passHours(const QByteArray& fileText) {
        const DeliverableLibrary library(QStringLiteral("Vantrel"));
        EXPECT_NE(library.handle(), 0u) << library.lastError().toStdString();
        auto passHoursToSage =
            reinterpret_cast<TextEntryPoint>(library.entryPoint("PassHoursToSage"));
        EXPECT_NE(passHoursToSage, nullptr);
        if (passHoursToSage == nullptr) {
            return {};
        }
        const QString file = writeFile("APAY.TXT", fileText);
        ModalWindowCloser closer;
        const LongStringArgument argument(QFile::encodeName(file));
        passHoursToSage(argument.pointer());
        return closer.seen();
    }

    QList<double> hours() const {
        QList<double> result;
        for (const payroll::EmployeeData& employee :
             payroll::readCompanyStore(path("payroll.mdb")).employees) {
            result.append(employee.payments.front().hours);
        }
        return result;
    }
};

TEST_F(PassHoursExportTest, PostsTheFileWithoutAWordWhenEveryLineIsTaken) {
    EXPECT_TRUE(passHours("1001,1,37.5\r\n\"1002\",\"1\",\"8.25\"\r\n").isEmpty());
    EXPECT_EQ(hours(), (QList<double>{37.5, 8.25}));
    // The default rate is restored on the posted line.
    EXPECT_EQ(payroll::readCompanyStore(path("payroll.mdb")).employees[0].payments[0].rate, 12.5);
}

TEST_F(PassHoursExportTest, ShowsRefusedLinesInTheErrorListAfterPostingTheRest) {
    EXPECT_EQ(passHours("1001,1,7\r\n9999,1,3\r\n"),
              QStringList{"Sage Errors: Unable to Find Employee 9999"});
    EXPECT_EQ(hours(), (QList<double>{7, 0}));
}

// The export writes a full stop under every locale; the link reads it where the system's decimal
// separator is a comma, as the programs' locale is once Qt has taken it from the environment.
TEST_F(PassHoursExportTest, PostsTheExportsHoursWhereTheDecimalSeparatorIsAComma) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const struct {
        const char* locale;
        QByteArray file;
        QList<double> hours;
    } cases[] = {{"de_DE.UTF-8", "1001,1,039.50\r\n1002,1,007.25\r\n", {39.5, 7.25}},
                 {"fr_FR.UTF-8", "1001,1,012.75\r\n1002,1,000.01\r\n", {12.75, 0.01}}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.locale);
        if (std::setlocale(LC_NUMERIC, given.locale) == nullptr) {
            GTEST_SKIP() << "no locale " << given.locale << " here: scripts/setup generates it";
        }
        const QStringList shown = passHours(given.file);
        std::setlocale(LC_NUMERIC, before.c_str());
        EXPECT_EQ(shown, QStringList());
        EXPECT_EQ(hours(), given.hours);
    }
}

// The same file again: the clerk is shown the warning and asked, and the box's default posts
// nothing. A program that calls the link (the remote link, the tester) gets the same box.
TEST_F(PassHoursExportTest, AFileAlreadyPostedIsPostedAgainOnlyWhenTheClerkSaysSo) {
    EXPECT_TRUE(passHours("1001,1,7\r\n").isEmpty());
    EXPECT_TRUE(passHours("1001,1,8\r\n").isEmpty());
    const QStringList shown = passHours("1001,1,7\r\n");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("box: Warning: this file (SHA-256 ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(") was already posted to this company as run 1 on "));
    EXPECT_TRUE(shown[0].endsWith("\n\nNothing has been posted yet. Post this file anyway?"));
    EXPECT_EQ(shown[1], "box: Nothing posted: you answered No to posting this file.");
    EXPECT_EQ(hours(), (QList<double>{8, 0}));
}

TEST_F(PassHoursExportTest, AMissingFileIsAnErrorBoxAndNothingElse) {
    const DeliverableLibrary library(QStringLiteral("Vantrel"));
    auto passHoursToSage = reinterpret_cast<TextEntryPoint>(library.entryPoint("PassHoursToSage"));
    ASSERT_NE(passHoursToSage, nullptr);
    ModalWindowCloser closer;
    const LongStringArgument argument(QFile::encodeName(path("missing.txt")));
    passHoursToSage(argument.pointer());
    EXPECT_EQ(closer.seen(),
              QStringList{"box: Input file does not exist.\n" + path("missing.txt")});
}

}  // namespace
}  // namespace quelm::link
