/*
 * Drives the export's windows under Qt without a real user, checking their names, captions, sizes
 * and behaviour. The Sage rates dialog reads and writes the shared RateCodes and OutputZeroHours
 * and saves them to quelm.ini in the temp folder; each SageRatesFormTest resets both in SetUp. The
 * progress and wait windows report each repaint request through a ScriptedMessageSeam, which the
 * progress tests count. WindowProgressView is checked for creating each window on demand under its
 * owner and destroying it on close.
 */
#include "export/forms/ples_wait_form.h"
#include "export/forms/progress_form.h"
#include "export/forms/sage_rates_form.h"
#include "export/forms/window_progress_view.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

namespace quelm::exporting {
namespace {

using Codes = std::array<QString, kRateCount>;

class SageRatesFormTest : public quelm::testing::TempFolderTest {
protected:
    // RateCodes and OutputZeroHours outlive a test, and OK writes to them. Resetting them here
    // keeps one test's stored codes from leaking into the next.
    void SetUp() override {
        TempFolderTest::SetUp();
        RateCodes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                     QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
        OutputZeroHours = false;
    }

    // Shows the dialog; once it is up, `act` works it as a user would.
    int showRates(const std::function<void(Tsageratesfrm&)>& act) {
        Tsageratesfrm form(messages);
        QTimer::singleShot(0, &form, [&] { act(form); });
        return form.ShowRates();
    }
    // Rate boxes are found by their object name sagedt1 to sagedt6. The result is null for a
    // number outside that range.
    static QLineEdit* edit(Tsageratesfrm& form, int rate) {
        return form.findChild<QLineEdit*>(QStringLiteral("sagedt%1").arg(rate));
    }
    QString iniFile() const { return path(QStringLiteral("windows/quelm.ini")); }

    ScriptedMessageSeam messages;
};

// RateCodes[2] belongs to rate 3, so the third box must show "12". The checkbox caption's spelling
// is checked as it stands.
TEST_F(SageRatesFormTest, ShowsTheMappingUnderTheGivenNamesAndCaptions) {
    RateCodes[2] = QStringLiteral("12");
    OutputZeroHours = true;
    showRates([](Tsageratesfrm& form) {
        EXPECT_EQ(form.windowTitle(), QLatin1String("Sage Rates"));
        EXPECT_TRUE(form.isModal());
        EXPECT_EQ(form.size(), QSize(203, 290));
        ASSERT_NE(form.findChild<QGroupBox*>(QStringLiteral("GroupBox1")), nullptr);
        QStringList captions;
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            captions.append(label->text());
        }
        for (const char* caption : {"Quelm Rate", "Sage Rate", "Rate1", "Rate6"}) {
            EXPECT_TRUE(captions.contains(QLatin1String(caption))) << caption;
        }
        for (int rate = 1; rate <= kRateCount; ++rate) {
            EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Rate%1").arg(rate))->text(),
                      QStringLiteral("Rate%1").arg(rate));
            ASSERT_NE(edit(form, rate), nullptr) << rate;
            EXPECT_EQ(edit(form, rate)->maxLength(), 2);
        }
        EXPECT_EQ(edit(form, 3)->text(), QLatin1String("12"));
        EXPECT_EQ(edit(form, 6)->text(), QLatin1String("6"));
        auto* zeroHours = form.findChild<QCheckBox*>(QStringLiteral("ZeroHrsChkBx"));
        EXPECT_EQ(zeroHours->text(), QLatin1String("Ouput Zero Hours"));
        EXPECT_TRUE(zeroHours->isChecked());
        EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(),
                  QLatin1String("&OK"));
        EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(),
                  QLatin1String("&Cancel"));
        form.BitBtn2Click();
    });
}

// The boxes take at most 2 characters, so typing "123" leaves "12". A cleared box is stored as an
// empty code and written as "Rate4=". The whole [Sage] section is written with CRLF line ends.
TEST_F(SageRatesFormTest, OkStoresWhatWasTypedCutToTwoCharacters) {
    const int result = showRates([](Tsageratesfrm& form) {
        edit(form, 1)->clear();
        QTest::keyClicks(edit(form, 1), QStringLiteral("123"));
        edit(form, 4)->clear();
        form.findChild<QCheckBox*>(QStringLiteral("ZeroHrsChkBx"))->setChecked(true);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(RateCodes, (Codes{QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("3"),
                                QString(), QStringLiteral("5"), QStringLiteral("6")}));
    EXPECT_TRUE(OutputZeroHours);
    EXPECT_EQ(readFile(iniFile()), QByteArray("[Sage]\r\nRate1=12\r\nRate2=2\r\nRate3=3\r\n"
                                              "Rate4=\r\nRate5=5\r\nRate6=6\r\nZeroHrs=1\r\n"));
}

// The INI gets one prior line, so a stray write would show as changed bytes. Typed text and a
// ticked box must be dropped on Cancel.
TEST_F(SageRatesFormTest, CancelLeavesTableAndFileUnchanged) {
    const QByteArray before = "[Sage]\r\nRate1=7\r\n";
    writeFile(QStringLiteral("windows/quelm.ini"), before);
    const Codes codes = RateCodes;
    const int result = showRates([](Tsageratesfrm& form) {
        QTest::keyClicks(edit(form, 2), QStringLiteral("9"));
        form.findChild<QCheckBox*>(QStringLiteral("ZeroHrsChkBx"))->setChecked(true);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(RateCodes, codes);
    EXPECT_FALSE(OutputZeroHours);
    EXPECT_EQ(readFile(iniFile()), before);
}

// A folder made where quelm.ini should be makes the save fail. One error is shown, the dialog
// stays open, and only Cancel then closes it.
TEST_F(SageRatesFormTest, AFailedWriteIsShownAndTheDialogStaysOpen) {
    QDir(path(QStringLiteral("windows"))).mkdir(QStringLiteral("quelm.ini"));
    const int result = showRates([](Tsageratesfrm& form) {
        form.BitBtn1Click();
        EXPECT_TRUE(form.isVisible());
        form.BitBtn2Click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().at(0).kind, MessageKind::Error);
    EXPECT_TRUE(messages.shown().at(0).text.startsWith(QLatin1String("Cannot read the ini file")));
}

// A comma or line break would split the record the code is written into; any other two
// characters are still taken.
TEST_F(SageRatesFormTest, ACodeThatWouldSplitItsRecordIsRefusedAndNothingIsStored) {
    // Rate 2 is also changed to a valid "A". This shows that one bad code stops the whole save,
    // not just its own box. Messages are cleared on each pass so that each pass expects exactly
    // one message.
    const QByteArray before = "[Sage]\r\nRate1=7\r\n";
    writeFile(QStringLiteral("windows/quelm.ini"), before);
    const Codes codes = RateCodes;
    for (const char* typed : {"1,", ",", "\n"}) {
        messages.clear();
        const int result = showRates([typed](Tsageratesfrm& form) {
            edit(form, 2)->setText(QStringLiteral("A"));
            edit(form, 3)->setText(QLatin1String(typed));
            form.BitBtn1Click();
            EXPECT_TRUE(form.isVisible());
            form.BitBtn2Click();
        });
        EXPECT_EQ(result, QDialog::Rejected) << typed;
        EXPECT_EQ(messages.texts(),
                  QStringList{"The payroll rate code of Quelm rate 3 holds a comma, carriage "
                              "return or line feed, which would split its export record"})
            << typed;
        EXPECT_EQ(RateCodes, codes);
        EXPECT_EQ(readFile(iniFile()), before);
    }
}

class ProgressWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts each repaint request that the windows make through the seam.
        messages.onProcessPendingMessages([this] { ++processed; });
    }
    ScriptedMessageSeam messages;
    int processed = 0;
};

// With maximum 2, four steps leave the bar at 2, not 4. Each of the six calls still asks for one
// repaint: SetMax, SetTitle and the four steps.
TEST_F(ProgressWindowsTest, TheProgressWindowHasNoCaptionAndStopsWhenFull) {
    TProgressFrm form(messages);
    auto* bar = form.findChild<QProgressBar*>(QStringLiteral("Gauge1"));
    auto* title = form.findChild<QLabel*>(QStringLiteral("GaugeTitleTxt"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(form.windowTitle().isEmpty());
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_EQ(form.size(), QSize(377, 137));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.show();
    form.SetMax(2);
    form.SetTitle(QLatin1String(kExportProgressTitle));
    EXPECT_EQ(title->text(), QLatin1String("Payroll Export Progress"));
    EXPECT_EQ(bar->value(), 0);
    for (int step = 0; step < 4; ++step) {
        form.StepIt();
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->maximum(), 2);
    EXPECT_EQ(processed, 6);  // SetMax, SetTitle, four steps
    EXPECT_TRUE(form.windowTitle().isEmpty());
    // A new maximum starts again from 0.
    form.SetMax(5);
    EXPECT_EQ(bar->value(), 0);
    form.StepIt();
    EXPECT_EQ(bar->value(), 1);

    // In Qt, changing a shown widget's window flags hides it. The visibility check proves the form
    // shows itself again.
    form.SetStayOnTop(false);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
}

// Cancel only sets the flag. The window stays shown and further steps still move the bar.
TEST_F(ProgressWindowsTest, CancelOnlyRaisesTheFlag) {
    TProgressFrm form(messages);
    form.show();
    form.SetMax(3);
    EXPECT_FALSE(form.cancelled());
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
    EXPECT_TRUE(form.cancelled());
    EXPECT_TRUE(form.isVisible());
    form.StepIt();
    EXPECT_EQ(form.findChild<QProgressBar*>(QStringLiteral("Gauge1"))->value(), 1);
}

TEST_F(ProgressWindowsTest, TheWaitWindowReadsPleaseWaitAndTheMessage) {
    TPlesWaitFrm form;
    auto* panel = form.findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QLatin1String("Please Wait ... "));
    form.SetMessage(QStringLiteral("Loading Data"));
    EXPECT_EQ(panel->text(), QLatin1String("Please Wait ... Loading Data"));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.size(), QSize(310, 51));
    EXPECT_EQ(panel->lineWidth(), 2);
    // FormCreate resets the panel to the bare prefix and drops the earlier message.
    form.FormCreate();
    EXPECT_EQ(panel->text(), QLatin1String("Please Wait ... "));
}

// findChildren on the owner proves that each close destroys its window, because a merely hidden
// child would still be found. The maximum and title are set before showProgress and must still
// reach the window it creates.
TEST_F(ProgressWindowsTest, TheViewShowsAndFreesEachWindowAsTheEngineAsks) {
    QWidget owner;
    WindowProgressView view(messages, &owner);
    view.showWait(QLatin1String(kLoadingDataMessage));
    ASSERT_NE(view.waitWindow(), nullptr);
    EXPECT_TRUE(view.waitWindow()->isVisible());
    EXPECT_EQ(view.waitWindow()->parentWidget(), &owner);
    EXPECT_EQ(view.waitWindow()->findChild<QLabel*>(QStringLiteral("Panel1"))->text(),
              QLatin1String("Please Wait ... Loading Data"));
    EXPECT_EQ(processed, 1);
    view.closeWait();
    EXPECT_EQ(view.waitWindow(), nullptr);
    EXPECT_TRUE(owner.findChildren<TPlesWaitFrm*>().isEmpty());

    view.setProgressMaximum(3);
    view.setProgressTitle(QLatin1String(kExportProgressTitle));
    view.showProgress();
    ASSERT_NE(view.progressWindow(), nullptr);
    EXPECT_TRUE(view.progressWindow()->isVisible());
    view.stepProgress();
    auto* bar = view.progressWindow()->findChild<QProgressBar*>(QStringLiteral("Gauge1"));
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 1);
    view.closeProgress();
    EXPECT_EQ(view.progressWindow(), nullptr);
    EXPECT_TRUE(owner.findChildren<TProgressFrm*>().isEmpty());
}

}  // namespace
}  // namespace quelm::exporting
