/*
 * Exercises the TForm1 console end to end through its buttons, its Memo1 log, its dialogs and the
 * Vantrel.ini file. Each test starts with a copy of the company fixture as payroll.mdb in a
 * temporary folder, usually saves link settings for it in a registry kept in that folder, then
 * opens the form with a scripted message seam. The seam records every dialog text and lets a test
 * run code whenever the form pumps window messages. The helper added() reports only the log lines
 * written since its previous call, so tests call it once after opening to skip the startup lines.
 */
#include "dev_tools/trimbo/test_units.h"

#include "link/link_settings.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/profile/profile_file.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/support/company_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <memory>

namespace quelm::trimbo {
namespace {

// The registry key the link settings live under; the first test checks that opening without
// settings does not create it.
const QString kKey = QString::fromLatin1(kLinkSettingsKey);
// A connect without a connection wrapper; the memo breaks the line at the carriage return.
const QStringList kNoWrapper = {"Unable to connect to Sage", "(No connection wrapper)"};

// Every test gets a fresh temporary folder holding its own copy of the fixture database, so posted
// hours never leak from one test to the next.
class ConsoleTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        copyFixture("ann_and_bob_company.mdb", "payroll.mdb");
    }

    // The default password is the text the connect tests then search the whole log for, to prove
    // it is only ever shown masked.
    void saveSettings(const QString& password = "secret") {
        quelm::testing::saveLinkSettingsFor(path("payroll.mdb"), registry, "MANAGER", password);
    }

    // The seams carry the recording message seam, the folder-backed registry and the real store
    // connection factory; the form is shown before it is returned, so clicks reach it and its
    // geometry can be read.
    std::unique_ptr<TForm1> open() {
        auto form = std::make_unique<TForm1>(
            ConsoleSeams{messages, registry, payroll::storeConnectionFactory()});
        form->show();
        return form;
    }

    // Splits the memo on line feeds; an empty memo still gives one empty entry, so a log never has
    // zero lines.
    static QStringList log(const TForm1& form) {
        return form.findChild<QPlainTextEdit*>("Memo1")->toPlainText().split('\n');
    }
    // What the last action added to the log.
    QStringList added(const TForm1& form) {
        // Slices from the count remembered at the previous call: a log of 10 lines after opening
        // is returned whole and leaves 10 remembered, and if a click brings it to 15, the next
        // call returns just the 5 new lines.
        const QStringList lines = log(form);
        const QStringList result = lines.mid(seenLines_);
        seenLines_ = lines.size();
        return result;
    }
    // An ASSERT inside a void helper ends only this helper, so a missing button is reported and
    // the test goes on without the click.
    static void click(const TForm1& form, const char* name) {
        auto* button = form.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Rooted under the test's own folder, so no registry outside the test is read or written.
    Registry registry{path("registry")};
    // Records each dialog by kind and holds the hook that onProcessPendingMessages installs.
    ScriptedMessageSeam messages;

private:
    // How many log lines added() has already handed out; it starts at zero, so the first call
    // returns the whole log.
    qsizetype seenLines_ = 0;
};

// With no settings saved, reading the preferences fails with an error dialog, and the log falls
// back to the built-in defaults.
TEST_F(ConsoleTest, StartsWithoutASettingsKeyShowingTheErrorAndTheDefaults) {
    const auto form = open();
    EXPECT_EQ(form->windowTitle(), "Vantrel Test Module 2026/27 (V32)");
    EXPECT_EQ(messages.texts(MessageKind::Error),
              QStringList{"Error reading preferences\r'$' is not a valid integer value"});
    EXPECT_EQ(log(*form),
              (QStringList{"38473", "Program Start", "Program Settings",
                           "Database - c:\\sage data\\sage payroll\\company_001\\paydata\\"
                           "payroll.mdb",
                           "User - MANAGER", "Password - ", "Employee Pos - 0", "Hours Pos - 0",
                           "Rate  Pos - 0", "Debug Off"}));
    // A failed read must not leave an empty key behind.
    EXPECT_FALSE(registry.keyExists(Hive::CurrentUser, kKey));
}

// After a disconnect, the next connect fails with the no-wrapper message and only the press after
// it succeeds; the password is shown as one star per character, six for "secret".
TEST_F(ConsoleTest, ConnectDisconnectConnectNeedsAThirdPressAndNeverLogsThePassword) {
    saveSettings();
    const auto form = open();
    EXPECT_TRUE(messages.texts().isEmpty());
    // Drops the startup lines, so the next added() holds only what the connect wrote.
    added(*form);

    click(*form, "ConnectBtn");
    EXPECT_EQ(added(*form),
              (QStringList{"", "Connecting to Sage", "User = MANAGER", "Password = ******",
                           "Database = " + path("payroll.mdb")}));
    click(*form, "DisconnectBtn");
    EXPECT_EQ(added(*form), (QStringList{"", "Disconnected DB", "Database Disconnected"}));
    click(*form, "ConnectBtn");
    // The first five lines are the blank separator and the four connecting lines, so the rest is
    // the failure.
    EXPECT_EQ(added(*form).mid(5), kNoWrapper);
    click(*form, "ConnectBtn");
    EXPECT_EQ(added(*form).last(), "Database = " + path("payroll.mdb"));
    click(*form, "FirstEmpBtn");
    // The blank line and "First Employee" come before the reference, which proves the third press
    // really connected.
    EXPECT_EQ(added(*form).at(2), "Employee Ref: 7");

    // Searches every line logged so far, not just the last action's lines.
    EXPECT_FALSE(log(*form).join('\n').contains("secret"));
}

TEST_F(ConsoleTest, AWrongPasswordIsLoggedAndTheNextPressTriesAgain) {
    saveSettings("wrong");
    const auto form = open();
    added(*form);
    click(*form, "ConnectBtn");
    const QStringList lines = added(*form);
    // Five stars for the five letters of "wrong", again with the text itself never logged.
    EXPECT_EQ(lines.at(3), "Password = *****");
    EXPECT_EQ(lines.mid(5), (QStringList{"Unable to connect to Sage",
                                         "Username or Password is Incorrect (Invalid clipboard "
                                         "format)"}));
    EXPECT_FALSE(log(*form).join('\n').contains("wrong"));
}

// The fixture holds employees 7 and 9: First gives 7, Next gives 9, and each Next after that
// reports the end without moving.
TEST_F(ConsoleTest, WalksTheEmployeesToTheEndAndStaysOnTheLast) {
    saveSettings();
    const auto form = open();
    click(*form, "ConnectBtn");
    added(*form);
    click(*form, "FirstEmpBtn");
    EXPECT_EQ(added(*form), (QStringList{"", "First Employee", "Employee Ref: 7", "Surname: Lee",
                                         "Forename: Ann", "Employee Number: 1001", "Index: 0"}));
    click(*form, "NextEmpBtn");
    EXPECT_EQ(added(*form).mid(1, 3),
              (QStringList{"Next Employee", "Employee Ref: 9", "Surname: Ray"}));
    // Two presses past the end both give the same three lines, so the reader stays on the last
    // employee and never wraps round.
    for (int press = 0; press < 2; ++press) {
        click(*form, "NextEmpBtn");
        EXPECT_EQ(added(*form), (QStringList{"", "Next Employee", "End Of Employees"}));
    }
}

// Without a connect press, First Employee logs its header and the error and nothing about any
// employee.
TEST_F(ConsoleTest, FirstEmployeeBeforeConnectingLogsOnlyTheError) {
    saveSettings();
    const auto form = open();
    added(*form);
    click(*form, "FirstEmpBtn");
    EXPECT_EQ(added(*form), (QStringList{"", "First Employee", "Error: Not connected to Sage"}));
}

TEST_F(ConsoleTest, TestSdoLogsTheCheck) {
    saveSettings();
    const auto form = open();
    added(*form);
    click(*form, "TestBtn");
    // Only the last line of the check is compared.
    EXPECT_EQ(added(*form).last(), "  ***** Invalid PaySdo320.dll *****");
}

// Closing the form writes Vantrel.ini in the test's windows folder, and the next form reads it
// back.
TEST_F(ConsoleTest, KeepsTheFileNameInVantrelIniFromOneRunToTheNext) {
    saveSettings();
    {
        // The inner scope destroys the first form before the file is read and before the second
        // form opens.
        const auto form = open();
        auto* edit = form->findChild<QLineEdit*>("Edit1Edit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "");
        edit->setText("/quelm/APAY.TXT");
        // Closing is what writes the edit text and the window's size.
        form->close();
    }
    const profile::ProfileFile storage("Vantrel.ini");
    EXPECT_EQ(storage.readString("MainForm", "Edit1_Text", ""), "/quelm/APAY.TXT");
    EXPECT_GT(storage.readInteger("MainForm", "Width", 0), 0);
    // Shows the ini lands in the test's windows folder rather than beside the program.
    EXPECT_EQ(QFileInfo(storage.path()).dir(), QDir(path("windows")));

    const auto again = open();
    EXPECT_EQ(again->findChild<QLineEdit*>("Edit1Edit")->text(), "/quelm/APAY.TXT");
}

// A run of Pass Hours lets window messages through; at the first such point the test presses Pass
// Hours again and closes the form, and this second press must start nothing while the close waits
// for the run to end.
TEST_F(ConsoleTest, WhileAPassRunsPassHoursStartsNothingAndClosingWaitsForItsEnd) {
    saveSettings();
    const auto form = open();
    form->findChild<QLineEdit*>("Edit1Edit")->setText(writeFile("APAY.TXT", "1001,1,37.5\r\n"));
    int passes = 0;
    bool visibleAfterClose = false;
    // The hook fires each time the run processes pending messages; only the first time acts.
    messages.onProcessPendingMessages([&] {
        if (++passes == 1) {  // the first point the run lets window messages through
            click(*form, "PassHoursBtn");
            form->close();
            // Read straight after the close request, while the run is still going.
            visibleAfterClose = form->isVisible();
        }
    });

    click(*form, "PassHoursBtn");

    // The form stayed open during the run and shut once it ended.
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    // The one line of the file was posted as 37.5 hours to the first employee's first payment, and
    // no dialog was raised.
    EXPECT_EQ(payroll::readCompanyStore(path("payroll.mdb")).employees[0].payments[0].hours, 37.5);
}

// A place stored on a screen since removed, or edited by hand, still opens the window on a screen.
TEST_F(ConsoleTest, AStoredPlaceOffTheScreensIsKeptOnOne) {
    // The available area of the primary screen is the bound every stored place must end up inside.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Stored {
        int left, top, width, height;
    };
    // One place far off every screen, one starting ten pixels before the right edge, and one far
    // larger than any screen.
    const Stored cases[] = {{-50000, 90000, 500, 400},
                            {screen.right() - 10, screen.top() + 5, 500, 400},
                            {0, 0, 100000, 100000}};
    for (const Stored& stored : cases) {
        // Labels each failure with the stored left edge, which differs in every case.
        SCOPED_TRACE(stored.left);
        // Written before open, so the new form reads these values as its stored place.
        profile::ProfileFile storage("Vantrel.ini");
        storage.writeInteger("MainForm", "Left", stored.left);
        storage.writeInteger("MainForm", "Top", stored.top);
        storage.writeInteger("MainForm", "Width", stored.width);
        storage.writeInteger("MainForm", "Height", stored.height);
        const auto form = open();
        const QRect place = form->geometry();
        // The frame, added when the window is shown, may push it by its border.
        constexpr int kFrame = 8;
        // The screen is widened by eight pixels on each side, so a border added when the window is
        // shown does not fail the check.
        EXPECT_TRUE(screen.adjusted(-kFrame, -kFrame, kFrame, kFrame).contains(place))
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height()
            << " on " << screen.x() << "," << screen.y() << " " << screen.width() << "x"
            << screen.height();
        // The width is the stored one held between the minimum size hint and the screen: 100000
        // becomes the screen width, while 500 stays 500 on any screen at least that wide.
        EXPECT_EQ(form->width(),
                  std::clamp(stored.width, form->minimumSizeHint().width(), screen.width()));
    }
}

// Pass Hours on a connected form posts the file without logging and ends disconnected, so a later
// connect again needs two presses, as after a disconnect.
TEST_F(ConsoleTest, PassHoursPostsTheFileAndLeavesNoConnectionBehind) {
    saveSettings();
    const auto form = open();
    click(*form, "ConnectBtn");
    form->findChild<QLineEdit*>("Edit1Edit")->setText(writeFile("APAY.TXT", "1001,1,37.5\r\n"));
    added(*form);
    click(*form, "PassHoursBtn");
    // A successful pass writes nothing to the log.
    EXPECT_TRUE(added(*form).isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(payroll::readCompanyStore(path("payroll.mdb")).employees[0].payments[0].hours, 37.5);

    click(*form, "FirstEmpBtn");
    // The pass has closed the connection the first connect press made.
    EXPECT_EQ(added(*form).last(), "Error: Not connected to Sage");
    click(*form, "ConnectBtn");
    // Same failure as the first connect after a disconnect.
    EXPECT_EQ(added(*form).mid(5), kNoWrapper);
    click(*form, "ConnectBtn");
    click(*form, "FirstEmpBtn");
    // The second press connected, so First Employee reaches the first record, at index 0.
    EXPECT_EQ(added(*form).last(), "Index: 0");
}

}  // namespace
}  // namespace quelm::trimbo
