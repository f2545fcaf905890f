#include "dev_tools/pellory/test_form.h"

#include "platform/library/deliverable_library.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/support/company_fixture.h"
#include "tests/support/link_stand_in_test.h"
#include "tests/support/modal_window_closer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <memory>

namespace quelm::pellory {
namespace {

using quelm::testing::builtProgram;

class PelloryTest : public quelm::testing::LinkStandInTest {
protected:
    // Shows the form so key presses, visibility and geometry checks act on a real window; the
    // caller owns it.
    std::unique_ptr<TForm1> open(const QString& libraryName) {
        auto form = std::make_unique<TForm1>(messages, libraryName);
        form->show();
        return form;
    }

    // Finds a button by object name; a missing one fails the test and skips the click, since
    // ASSERT returns only from this helper.
    static void click(const TForm1& form, const char* name) {
        auto* button = form.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ScriptedMessageSeam messages;
};

// A button's object name and the call record its click is expected to leave.
struct ButtonCase {
    const char* button;
    const char* call;
};

class PelloryButtonTest : public PelloryTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PelloryButtonTest, CallsItsEntryPoint) {
    const auto form = open("LinkStandIn");
    click(*form, GetParam().button);
    EXPECT_EQ(calls(), QStringList{GetParam().call});
    EXPECT_TRUE(messages.texts().isEmpty());
}

// With a library that cannot be loaded, the load error is reported through the seam and the window
// stays open.
TEST_P(PelloryButtonTest, WithoutTheLibraryShowsTheLoadErrorAndCallsNothing) {
    const auto form = open("NoSuchLibrary");
    click(*form, GetParam().button);
    EXPECT_EQ(messages.texts(MessageKind::Error), QStringList{"Error 0 Loading Vantrel DLL."});
    EXPECT_TRUE(form->isVisible());
}

TEST_P(PelloryButtonTest, FreesTheLibraryAfterTheClick) {
    const auto form = open("LinkStandIn");
    click(*form, GetParam().button);
    const QByteArray file = QFile::encodeName(builtProgram("LinkStandIn.so"));
    // RTLD_NOLOAD returns a handle only if the library is still loaded, so null shows the click
    // unloaded it; a returned handle adds a reference, which dlclose drops.
    void* stillLoaded = dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(stillLoaded, nullptr);
    if (stillLoaded != nullptr) {
        dlclose(stillLoaded);
    }
}

TEST_F(PelloryTest, WhileAPassRunsPassToSageStartsNothingAndClosingWaitsForItsEnd) {
    const auto form = open("LinkStandIn");
    auto* pathEdit = form->findChild<QLineEdit*>("PathEdit");
    bool ran = false;
    bool visibleAfterClose = false;
    // Runs from the event loop while the first click is still being handled: a second click, Enter
    // in the path and Escape must start no further pass, and close must not hide the window yet.
    QTimer::singleShot(0, form.get(), [&] {
        ran = true;
        click(*form, "Button1");
        QTest::keyClick(pathEdit, Qt::Key_Return);
        QTest::keyClick(form.get(), Qt::Key_Escape);
        form->close();
        visibleAfterClose = form->isVisible();
    });

    click(*form, "Button1");

    // ran shows the timer fired before the outer click returned; a single pass call and a hidden
    // window afterwards show that close waited for the pass to end.
    ASSERT_TRUE(ran);
    EXPECT_EQ(calls(), QStringList{"PassHoursToSage c:\\Apay.txt"});
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, PelloryButtonTest,
                         ::testing::Values(ButtonCase{"Button1", "PassHoursToSage c:\\Apay.txt"},
                                           ButtonCase{"Button2", "AboutLink"},
                                           ButtonCase{"Button3", "LinkSetup"}),
                         [](const auto& buttonCase) {
                             return std::string(buttonCase.param.button);
                         });

TEST_F(PelloryTest, ShowsItsCaptionSizeAndStartingPathCentredOnTheScreen) {
    const auto form = open("LinkStandIn");
    EXPECT_EQ(form->windowTitle(), "Test Vantrel");
    EXPECT_EQ(form->size(), QSize(257, 111));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Within a window frame's width of the centre; the corner would be hundreds of pixels off.
    EXPECT_LE((form->geometry().center() - screenCentre).manhattanLength(), 10);
    EXPECT_EQ(form->findChild<QLineEdit*>("PathEdit")->text(), "c:\\Apay.txt");
    EXPECT_EQ(form->findChild<QPushButton*>("Button1")->text(), "Pass to Sage");
    EXPECT_EQ(form->findChild<QPushButton*>("Button2")->text(), "About");
    EXPECT_EQ(form->findChild<QPushButton*>("Button3")->text(), "Setup");
}

TEST_F(PelloryTest, EnterInThePathPassesTheTypedFile) {
    const auto form = open("LinkStandIn");
    auto* edit = form->findChild<QLineEdit*>("PathEdit");
    edit->setFocus();
    edit->clear();
    // The typed path holds a space, and the whole text must reach the entry point unsplit.
    QTest::keyClicks(edit, "/data/APAY 2.TXT");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(calls(), QStringList{"PassHoursToSage /data/APAY 2.TXT"});
}

TEST_F(PelloryTest, ALibraryWithoutTheEntryPointIsNamedAndNotCalled) {
    const auto form = open("LinkStandInAboutOnly");
    // Clicks go pass, setup, about; the two missing entry points are reported in click order, each
    // naming the library file, and only AboutLink is called.
    click(*form, "Button1");
    click(*form, "Button3");
    click(*form, "Button2");
    EXPECT_EQ(messages.texts(MessageKind::Error),
              (QStringList{
                  "The entry point PassHoursToSage could not be found in LinkStandInAboutOnly.so.",
                  "The entry point LinkSetup could not be found in LinkStandInAboutOnly.so."}));
    EXPECT_EQ(calls(), QStringList{"AboutLink"});
}

// The built link library: a pass of a file that is not there is reported by the link itself, and
// the tester's window stays open for the next try.
TEST_F(PelloryTest, TheLinkReportsAMissingFileAndTheWindowStaysOpen) {
    Registry registry(path("registry"));
    // Saves link settings for payroll.mdb, user MANAGER with an empty password, in the test's own
    // registry before the real library is opened.
    quelm::testing::saveLinkSettingsFor(path("payroll.mdb"), registry, "MANAGER", "");

    const auto form = open("Vantrel");
    const quelm::testing::ModalWindowCloser closer;
    // The default path does not exist, so the link shows its own box, which the closer records and
    // closes; nothing goes through the seam.
    click(*form, "Button1");
    EXPECT_EQ(closer.seen(), QStringList{"box: Input file does not exist.\nc:\\Apay.txt"});
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace quelm::pellory
