/*
 * Drives the TForm1 window through its named widgets as a user would, against a library it loads
 * by name. LinkStandIn records each entry point it is called with in the calls file that
 * LinkStandInTest reads back, LinkStandInAboutOnly lacks the pass and setup entry points, and
 * Vantrel is the built link library. Each test opens the window with its ScriptedMessageSeam, so
 * message boxes and file dialogs are recorded and answered instead of shown, then checks widget
 * states, recorded messages and calls. Tests on the built library first save the link's settings
 * into a Registry in the test folder, and close any modal window it opens with ModalWindowCloser.
 */
#include "remote_link/r_sage_ex.h"

#include "platform/payroll_store/company_store.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/support/company_fixture.h"
#include "tests/support/link_stand_in_test.h"
#include "tests/support/modal_window_closer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <dlfcn.h>

#include <clocale>
#include <memory>
#include <string>

namespace quelm::remote_link {
namespace {

using quelm::testing::builtProgram;

class FerrobinTest : public quelm::testing::LinkStandInTest {
protected:
    void SetUp() override {
        LinkStandInTest::SetUp();
        // dataFile is the full path that writeFile returns, and its name holds a space; tests
        // type, pick or drop it so that OK has an existing file to pass.
        dataFile = writeFile("APAY 1.TXT", "1001,1,37.5\r\n");
    }

    // messages is a fixture member, so it outlives any form a test holds; the window is shown so
    // that the later isVisible checks start from a visible window.
    std::unique_ptr<TForm1> open(const QString& libraryName) {
        auto form = std::make_unique<TForm1>(messages, libraryName);
        form->show();
        return form;
    }

    template <typename Widget>
    static Widget* control(const TForm1& form, const char* name) {
        // findChild searches every descendant by object name; EXPECT_NE reports a missing widget
        // with its name but does not stop the test.
        auto* widget = form.findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The editor is looked up as FilenameEdit1Edit, apart from the FilenameEdit1 widget whose
    // enablement and drops the tests check.
    static QLineEdit* edit(const TForm1& form) {
        return control<QLineEdit>(form, "FilenameEdit1Edit");
    }
    static bool enabled(const TForm1& form, const char* name) {
        return control<QWidget>(form, name)->isEnabled();
    }
    static void click(const TForm1& form, const char* name) {
        QTest::mouseClick(control<QPushButton>(form, name), Qt::LeftButton);
    }
    // Clearing first makes each text replace the last one; keyClicks types one character at a
    // time, so the window sees every partial name on the way, as with a user.
    static void type(const TForm1& form, const QString& text) {
        edit(form)->clear();
        QTest::keyClicks(edit(form), text);
    }

    // Records the texts of the message boxes and the file dialogs the window asks for, and answers
    // them from the test's script.
    ScriptedMessageSeam messages;
    QString dataFile;
};

// A newly opened window with the library loaded has an empty file name, so of the four controls
// only OK is disabled, and no message has appeared.
TEST_F(FerrobinTest, WithTheLinkPresentOnlyOkWaitsForAFile) {
    const auto form = open("LinkStandIn");
    EXPECT_EQ(form->windowTitle(), "Quelm Remote Vantrel");
    EXPECT_EQ(control<QLabel>(*form, "Label1")->text(), "Vantrel DLLs are  Present.");
    EXPECT_EQ(control<QLabel>(*form, "Label7")->text(), "Quelm Data &File :");
    EXPECT_EQ(edit(*form)->text(), "");
    EXPECT_TRUE(form->LinkPresent());
    EXPECT_FALSE(form->FileValid());
    EXPECT_TRUE(enabled(*form, "FilenameEdit1"));
    EXPECT_TRUE(enabled(*form, "LinkBtn"));
    EXPECT_FALSE(enabled(*form, "OKBtn"));
    EXPECT_TRUE(enabled(*form, "CancelBtn"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// When the library cannot be loaded the label says so, only Cancel stays enabled and no box
// appears; Cancel then hides the window.
TEST_F(FerrobinTest, WithTheLinkAbsentOnlyCloseWorksAndNoBoxIsShown) {
    const auto form = open("NoSuchLibrary");
    EXPECT_EQ(control<QLabel>(*form, "Label1")->text(),
              "Vantrel DLLs are NOT Present, check Installation.");
    EXPECT_FALSE(form->LinkPresent());
    EXPECT_FALSE(enabled(*form, "FilenameEdit1"));
    EXPECT_FALSE(enabled(*form, "LinkBtn"));
    EXPECT_FALSE(enabled(*form, "OKBtn"));
    EXPECT_TRUE(enabled(*form, "CancelBtn"));
    EXPECT_TRUE(messages.texts().isEmpty());
    click(*form, "CancelBtn");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FerrobinTest, OkIsEnabledExactlyWhileTheTypedNameIsAnExistingFile) {
    const auto form = open("LinkStandIn");
    struct Step {
        QString typed;
        bool valid;
    };
    // Trace: the full path is a file (valid); swapping its last character for X names a missing
    // file (not valid); retyping it turns OK back on; the temp folder exists but is a folder; the
    // empty text names nothing. LinkBtn stays enabled whatever is typed.
    const Step steps[] = {
        {dataFile, true}, {dataFile.chopped(1) + "X", false},
        {dataFile, true}, {root(), false},  // a folder is not a file
        {"", false},
    };
    for (const Step& step : steps) {
        type(*form, step.typed);
        EXPECT_EQ(form->FileValid(), step.valid) << step.typed.toStdString();
        EXPECT_EQ(enabled(*form, "OKBtn"), step.valid) << step.typed.toStdString();
        EXPECT_TRUE(enabled(*form, "LinkBtn"));
    }
}

// After a pass the window stays open with the same name and OK enabled, so the same file can be
// passed again.
TEST_F(FerrobinTest, OkPassesTheNameUnchangedAndTheWindowStaysReadyForTheNextPass) {
    const auto form = open("LinkStandIn");
    type(*form, dataFile);
    click(*form, "OKBtn");
    EXPECT_EQ(messages.texts(MessageKind::Information),
              QStringList{"Payroll Export to Sage Complete"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(edit(*form)->text(), dataFile);
    EXPECT_TRUE(enabled(*form, "OKBtn"));

    // Enter presses OK.
    edit(*form)->setFocus();
    // Return in the editor starts a second pass; QStringList(2, ...) expects two identical lines,
    // each the entry point's name followed by the path exactly as typed.
    QTest::keyClick(edit(*form), Qt::Key_Return);
    EXPECT_EQ(calls(), QStringList(2, "PassHoursToSage " + dataFile));
    EXPECT_EQ(messages.texts(MessageKind::Information).size(), 2);
}

// The pass lets window messages through: what the user does meanwhile reaches the window.
TEST_F(FerrobinTest, WhileAPassRunsOkStartsNothingAndClosingWaitsForItsEnd) {
    const auto form = open("LinkStandIn");
    type(*form, dataFile);
    struct DuringThePass {
        bool ran = false;
        bool visibleAfterClose = false;
        bool visibleAfterEscape = false;
    } during;
    // A zero-delay timer runs only when an event loop is next entered, which here is the
    // processEvents inside the library's pass started below, so every click, key and close in this
    // lambda arrives while that pass runs.
    QTimer::singleShot(0, form.get(), [&] {
        during.ran = true;
        // A second OK and a Return during the pass must start nothing, which the single calls line
        // below proves.
        click(*form, "OKBtn");
        edit(*form)->setFocus();
        QTest::keyClick(edit(*form), Qt::Key_Return);
        QTest::keyClick(form.get(), Qt::Key_Escape);
        during.visibleAfterEscape = form->isVisible();
        // Closing during the pass is held back: the window is still visible here, and it closes
        // once the pass has returned.
        form->close();
        during.visibleAfterClose = form->isVisible();
    });
    // The spy is made before the click so that it counts the one finished emission the held-back
    // close produces.
    QSignalSpy finished(form.get(), &QDialog::finished);

    click(*form, "OKBtn");

    // Stops here if the timer never ran, since every later check would then prove nothing about
    // the pass.
    ASSERT_TRUE(during.ran);
    EXPECT_EQ(calls(), QStringList{"PassHoursToSage " + dataFile});
    EXPECT_TRUE(during.visibleAfterEscape);
    EXPECT_TRUE(during.visibleAfterClose);
    // The pass ended as any other, then the window closed as asked.
    EXPECT_EQ(messages.texts(), QStringList{"Payroll Export to Sage Complete"});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(finished.size(), 1);
}

// LinkBtn calls LinkSetup exactly once and shows no message of its own.
TEST_F(FerrobinTest, LinkSetupCallsTheLinksDialogAndAddsNothing) {
    const auto form = open("LinkStandIn");
    click(*form, "LinkBtn");
    EXPECT_EQ(calls(), QStringList{"LinkSetup"});
    EXPECT_TRUE(messages.texts().isEmpty());
}

// A library lacking PassHoursToSage and LinkSetup still counts as present; each button then shows
// one message naming the missing entry point and the library's file, no completion message
// follows, and nothing is recorded.
TEST_F(FerrobinTest, ALibraryWithoutTheEntryPointsIsNamedAndNothingIsReportedComplete) {
    const auto form = open("LinkStandInAboutOnly");
    EXPECT_TRUE(form->LinkPresent());
    type(*form, dataFile);
    click(*form, "OKBtn");
    click(*form, "LinkBtn");
    EXPECT_EQ(messages.texts(),
              (QStringList{
                  "The entry point PassHoursToSage could not be found in LinkStandInAboutOnly.so.",
                  "The entry point LinkSetup could not be found in LinkStandInAboutOnly.so."}));
    EXPECT_TRUE(calls().isEmpty());
}

// The captured request's filter pairs a description with a pattern, separated by bars, data files
// first, and asks for an existing file only; the scripted answer lands in the editor and enables
// OK.
TEST_F(FerrobinTest, BrowseOffersDataFilesFirstAndOnlyExistingFiles) {
    const auto form = open("LinkStandIn");
    messages.answerNextFileDialog(dataFile);
    QTest::mouseClick(control<QToolButton>(*form, "FilenameEdit1Button"), Qt::LeftButton);
    ASSERT_EQ(messages.fileDialogs().size(), 1);
    EXPECT_EQ(messages.fileDialogs().first().filter,
              "Quelm Data files (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_TRUE(messages.fileDialogs().first().mustExist);
    EXPECT_EQ(edit(*form)->text(), dataFile);
    EXPECT_TRUE(enabled(*form, "OKBtn"));
}

// Dropping a local file's URL on FilenameEdit1 puts its path in the editor; the enter event is
// checked on its own because a drag that is not accepted there never reaches the drop.
TEST_F(FerrobinTest, ADroppedFileBecomesTheFileName) {
    const auto form = open("LinkStandIn");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dataFile)});
    auto* target = control<QWidget>(*form, "FilenameEdit1");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(edit(*form)->text(), dataFile);
    EXPECT_TRUE(enabled(*form, "OKBtn"));
}

TEST_F(FerrobinTest, TheLibraryStaysLoadedUntilTheWindowIsDestroyed) {
    const QByteArray file = QFile::encodeName(builtProgram("LinkStandIn.so"));
    const auto loaded = [&] {
        // RTLD_NOLOAD gives a handle only when the library is already loaded and never loads it;
        // the handle adds a reference, so it is closed at once to leave the count as the window
        // left it.
        void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) {
            dlclose(handle);
        }
        return handle != nullptr;
    };
    auto form = open("LinkStandIn");
    type(*form, dataFile);
    click(*form, "OKBtn");
    EXPECT_TRUE(loaded());
    // Still loaded after the pass, unloaded only once the form is destroyed: the window holds the
    // library for its whole life.
    form.reset();
    EXPECT_FALSE(loaded());
}

// The built link library: its own failure is shown by the link, and the pass still ends with
// the completion message.
TEST_F(FerrobinTest, TheLinksOwnFailureIsFollowedByTheCompletionMessage) {
    // The settings name a company file that is never created, so the built library fails with its
    // own box, which the closer clicks away and records.
    Registry registry(path("registry"));
    quelm::testing::saveLinkSettingsFor(path("missing.mdb"), registry, "MANAGER", "");

    const auto form = open("Vantrel");
    EXPECT_TRUE(form->LinkPresent());
    type(*form, dataFile);
    // The closer must exist before the click: the box opens inside the click, and only the
    // closer's timer, firing in that box's event loop, can close it.
    const quelm::testing::ModalWindowCloser closer;
    click(*form, "OKBtn");
    EXPECT_EQ(closer.seen(), QStringList{"box: Database not found"});
    EXPECT_EQ(messages.texts(), QStringList{"Payroll Export to Sage Complete"});
}

// The built link library on a desktop whose decimal separator is a comma: the export's full
// stops are read, and the hours reach the payroll.
TEST_F(FerrobinTest, ThePassReadsTheExportsHoursWhereTheDecimalSeparatorIsAComma) {
    Registry registry(path("registry"));
    quelm::testing::installCompanyWithSettings(QStringLiteral("ann_and_bob_company"),
                                               path("payroll.mdb"), registry);
    // The current numeric locale is saved so that each case restores it right after its pass,
    // before any check that could end the test early.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const struct {
        const char* locale;
        double hours;
    } cases[] = {{"de_DE.UTF-8", 39.5}, {"fr_FR.UTF-8", 7.25}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.locale);
        if (std::setlocale(LC_NUMERIC, given.locale) == nullptr) {
            GTEST_SKIP() << "no locale " << given.locale << " here: scripts/setup generates it";
        }
        // arg formats with a full stop whatever the C locale, right-aligned in six characters
        // padded with zeros: 39.5 becomes 039.50 and 7.25 becomes 007.25.
        const QString file =
            writeFile("QPAY.TXT",
                      QStringLiteral("1001,1,%1\r\n").arg(given.hours, 6, 'f', 2, u'0').toLatin1());
        const auto form = open("Vantrel");
        type(*form, file);
        const quelm::testing::ModalWindowCloser closer;
        click(*form, "OKBtn");
        // Restored before the checks, so a failing ASSERT cannot leave the process in the comma
        // locale.
        std::setlocale(LC_NUMERIC, before.c_str());
        EXPECT_EQ(closer.seen(), QStringList());
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_EQ(messages.texts().last(), "Payroll Export to Sage Complete");
        // Comparing with exact equality works because 39.5 and 7.25 are both exact in binary.
        EXPECT_EQ(payroll::readCompanyStore(path("payroll.mdb")).employees[0].payments[0].hours,
                  given.hours);
    }
}

}  // namespace
}  // namespace quelm::remote_link
