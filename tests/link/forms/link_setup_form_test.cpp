/*
 * Drives the setup dialog TLinkSetupFrm with simulated mouse clicks and key presses. It checks
 * what the dialog shows and what it stores under the link settings key in the current-user hive of
 * a Registry kept in a temporary folder. Message boxes and file dialogs go through a
 * ScriptedMessageSeam, which records each request and returns answers queued beforehand, so no
 * test waits on a real window. Tests plant settings either with saveSetupSettings or with raw
 * registry writes. They read results back as single values, or as the hive file's bytes to show
 * that Cancel or a failed write changed nothing. The last test loads the shipped library and calls
 * its LinkSetup entry point.
 */
#include "link/forms/link_setup_form.h"

#include "link/link_settings.h"
#include "platform/library/deliverable_library.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <memory>
#include <vector>

namespace quelm {
namespace {

using link::TLinkSetupFrm;
using testing::errorTextOf;
using testing::kNoError;

// Every setting the tests plant or read is a value under this key in the current-user hive.
const QString kKey = QString::fromLatin1(kLinkSettingsKey);

class LinkSetupFormTest : public testing::TempFolderTest {
protected:
    // A dialog as LinkSetup opens it, on this test's registry.
    std::unique_ptr<TLinkSetupFrm> openDialog() {
        // The form gets the same seam and registry that the fixture inspects afterwards; it is
        // shown so its widgets are laid out before clicks, item rectangles and size checks use
        // them.
        auto form = std::make_unique<TLinkSetupFrm>(messages_, registry_);
        form->show();
        return form;
    }

    template <typename Widget>
    static Widget* control(const TLinkSetupFrm& form, const char* name) {
        // Looks a control up by object name. A missing control records a failure naming it and
        // returns null, so the layout loops assert non-null before using the widget.
        auto* widget = form.findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static QListWidget* list(const TLinkSetupFrm& form) {
        return control<QListWidget>(form, "CheckListBox");
    }

    // The list as shown, the checked entries marked with a '*'.
    static QStringList shownList(const TLinkSetupFrm& form) {
        QStringList entries;
        for (int row = 0; row < list(form)->count(); ++row) {
            const QListWidgetItem* item = list(form)->item(row);
            // For example, a checked "a.mdb" is listed as "a.mdb*", the same notation storeList
            // accepts.
            entries.append(item->text() +
                           (item->checkState() == Qt::Checked ? QStringLiteral("*") : QString()));
        }
        return entries;
    }

    static void click(const TLinkSetupFrm& form, const char* name) {
        // The click goes through the event system, so the button's own click handling runs as it
        // would for a user.
        QTest::mouseClick(control<QAbstractButton>(form, name), Qt::LeftButton);
    }

    static void addDatabase(const TLinkSetupFrm& form, const QString& path) {
        auto* edit = control<QLineEdit>(form, "DatabaseEdit");
        // Clearing first makes each call type exactly the given path; an empty or blank path then
        // leaves only that in the edit when Add is pressed.
        edit->clear();
        QTest::keyClicks(edit, path);
        click(form, "AddBtn");
    }

    // Clicks an entry's text, which selects it without touching its check box.
    static void select(const TLinkSetupFrm& form, int row) {
        QListWidget* box = list(form);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(box->item(row)).center());
    }

    static void toggleCheck(const TLinkSetupFrm& form, int row) {
        select(form, row);
        // Space toggles the check state of the current list item, which is why the row is selected
        // first.
        QTest::keyClick(list(form), Qt::Key_Space);
    }

    void pressDelete(const TLinkSetupFrm& form, int row, MessageButton answer) {
        select(form, row);
        // The answer is queued before Delete is pressed, because the dialog asks its question
        // during the key press and takes the next queued answer.
        messages_.answerNext(answer);
        QTest::keyClick(list(form), Qt::Key_Delete);
    }

    // Saved settings holding `entries`, the checked ones marked with a '*'.
    void storeList(const QStringList& entries) {
        SetupSettings settings;
        // Each entry is taken by value so the '*' can be stripped without changing the caller's
        // list.
        for (QString entry : entries) {
            const bool checked = entry.endsWith(u'*');
            entry.remove(u'*');
            settings.databases.append({entry, checked});
        }
        // Uses the module's own save routine, so the list is stored in the layout the dialog reads
        // on opening.
        saveSetupSettings(registry_, settings);
    }

    QString stored(const QString& name) const {
        // A missing value reads as "(missing)", which tells it apart from a stored empty string;
        // the delete test relies on this to distinguish an empty DBFile from an absent Path0.
        return registry_.readString(Hive::CurrentUser, kKey, name).value_or("(missing)");
    }

    // Whole file bytes are compared to show that Cancel or a failed save left the hive untouched.
    QByteArray hiveBytes() const { return readFile(registry_.hiveFile(Hive::CurrentUser)); }

    Registry registry_{path(QStringLiteral("registry"))};
    ScriptedMessageSeam messages_;
};

TEST_F(LinkSetupFormTest, EveryControlCarriesItsTextAndFitsTheWindow) {
    const auto form = openDialog();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sage User Setup"));
    // Equal minimum and maximum sizes fix the window at 494 by 368, so the user cannot resize it.
    EXPECT_EQ(form->minimumSize(), QSize(494, 368));
    EXPECT_EQ(form->maximumSize(), QSize(494, 368));

    const std::vector<std::pair<const char*, QString>> texts = {
        {"Label1", "&User Name"},
        {"Label2", "&Password"},
        {"Label3", "&Database: "},
        {"DebugChk", "De&bug"},
        {"CompanyChk", "Company Pay Elements"},
        {"DefaultRatesChk", "Restore Default Rates"},
        {"AddBtn", "Add"},
        {"OKBtn", "OK"},
        {"Button2", "Cancel"},
        {"Panel2", "About Link"},
        {"UserBrpBox", " Sage User Details "},
        {"DBGroupBox", " Sage Database Selection "},
    };
    for (const auto& [name, text] : texts) {
        QWidget* widget = control<QWidget>(*form, name);
        ASSERT_NE(widget, nullptr);
        // Labels, buttons and check boxes expose a text property and group boxes only a title, so
        // the check falls back to title when text is invalid.
        const QString shown = widget->property("text").isValid()
                                  ? widget->property("text").toString()
                                  : widget->property("title").toString();
        EXPECT_EQ(shown, text) << name;
    }
    for (const char* name : {"UserEdit", "PasswordEdit"}) {
        EXPECT_EQ(control<QLineEdit>(*form, name)->maxLength(), 32) << name;
    }

    // Nothing is clipped by the window's edge or squeezed below what it needs.
    const char* names[] = {"UserBrpBox", "Label1",          "UserEdit",
                           "Label2",     "PasswordEdit",    "DBGroupBox",
                           "Label3",     "DatabaseEdit",    "DatabaseEditButton",
                           "AddBtn",     "CheckListBox",    "DebugChk",
                           "CompanyChk", "DefaultRatesChk", "OKBtn",
                           "Button2",    "Panel1",          "Panel3",
                           "Panel2"};
    for (const char* name : names) {
        const QWidget* widget = control<QWidget>(*form, name);
        ASSERT_NE(widget, nullptr);
        // Positions are mapped to the form's coordinates because nested controls report positions
        // relative to their group box.
        const QRect placed(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(form->rect().contains(placed)) << name;
        // Being at least the minimum size hint in both directions catches controls squeezed below
        // what their text needs.
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << name;
        EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << name;
    }
}

TEST_F(LinkSetupFormTest, AddingFollowsTheListRules) {
    const auto form = openDialog();
    const std::vector<std::pair<QString, QStringList>> steps = {
        // The first database added is checked at once.
        {"/data/co1/payroll.mdb", {"/data/co1/payroll.mdb*"}},
        {"/data/co1/payroll.mdb", {"/data/co1/payroll.mdb*"}},
        // Letter case counts.
        {"/DATA/CO1/payroll.mdb", {"/data/co1/payroll.mdb*", "/DATA/CO1/payroll.mdb"}},
        {"   ", {"/data/co1/payroll.mdb*", "/DATA/CO1/payroll.mdb"}},
        {"", {"/data/co1/payroll.mdb*", "/DATA/CO1/payroll.mdb"}},
        {"/data/co2/payroll.mdb",
         {"/data/co1/payroll.mdb*", "/DATA/CO1/payroll.mdb", "/data/co2/payroll.mdb"}},
    };
    // Each step adds to the list left by the previous step, so the expected lists build up.
    // Repeating the exact first path is ignored, and a blank or empty path adds nothing.
    for (const auto& [path, expected] : steps) {
        addDatabase(*form, path);
        EXPECT_EQ(shownList(*form), expected) << "after adding '" << path.toStdString() << "'";
    }
    // None of the refused adds may show a message.
    EXPECT_TRUE(messages_.shown().isEmpty());
}

TEST_F(LinkSetupFormTest, OnceOneEntryIsCheckedExactlyOneStaysChecked) {
    storeList({"a.mdb*", "b.mdb", "c.mdb"});
    const auto form = openDialog();
    // Unchecking the only checked entry is refused. Checking another entry moves the single check,
    // and unchecking that entry is refused again.
    toggleCheck(*form, 0);
    EXPECT_EQ(shownList(*form), (QStringList{"a.mdb*", "b.mdb", "c.mdb"}));
    toggleCheck(*form, 2);
    EXPECT_EQ(shownList(*form), (QStringList{"a.mdb", "b.mdb", "c.mdb*"}));
    toggleCheck(*form, 2);
    EXPECT_EQ(shownList(*form), (QStringList{"a.mdb", "b.mdb", "c.mdb*"}));

    click(*form, "OKBtn");
    // OK stores the path of the checked entry as DBFile.
    EXPECT_EQ(stored("DBFile"), QStringLiteral("c.mdb"));
}

struct DeleteCase {
    int row;
    MessageButton answer;
    QStringList expected;
};

TEST_F(LinkSetupFormTest, DeleteAsksFirstAndMovesTheCheckToTheFirstEntryLeft) {
    // Each case starts from b.mdb checked. Deleting b passes the check to a.mdb, the first entry
    // left, while deleting a or c leaves b checked. Answering No removes nothing.
    const std::vector<DeleteCase> cases = {
        {1, MessageButton::Yes, {"a.mdb*", "c.mdb"}},
        {0, MessageButton::Yes, {"b.mdb*", "c.mdb"}},
        {2, MessageButton::Yes, {"a.mdb", "b.mdb*"}},
        {1, MessageButton::No, {"a.mdb", "b.mdb*", "c.mdb"}},
    };
    for (const DeleteCase& test : cases) {
        // Storing the list again and opening a new form per case means no case sees an earlier
        // case's deletion.
        storeList({"a.mdb", "b.mdb*", "c.mdb"});
        // Clearing the seam makes the count below cover only this case's question.
        messages_.clear();
        const auto form = openDialog();
        pressDelete(*form, test.row, test.answer);
        EXPECT_EQ(shownList(*form), test.expected) << "row " << test.row;
        ASSERT_EQ(messages_.shown().size(), 1);
        EXPECT_EQ(messages_.shown().at(0).kind, MessageKind::Question);
        EXPECT_EQ(messages_.shown().at(0).text, QStringLiteral("OK to delete"));
        EXPECT_EQ(messages_.shown().at(0).buttons, MessageButton::Yes | MessageButton::No);
    }
}

TEST_F(LinkSetupFormTest, DeleteWithoutASelectionAsksNothing) {
    storeList({"a.mdb*"});
    const auto form = openDialog();
    // With nothing selected, Delete neither asks nor removes anything.
    list(*form)->clearSelection();
    QTest::keyClick(list(*form), Qt::Key_Delete);
    EXPECT_TRUE(messages_.shown().isEmpty());
    EXPECT_EQ(shownList(*form), QStringList{"a.mdb*"});

    pressDelete(*form, 0, MessageButton::Yes);
    EXPECT_TRUE(shownList(*form).isEmpty());
    click(*form, "OKBtn");
    // After the last entry is gone, OK stores an empty DBFile and no Path0 value at all.
    EXPECT_EQ(stored("DBFile"), QString());
    EXPECT_EQ(stored("Path0"), QStringLiteral("(missing)"));
}

TEST_F(LinkSetupFormTest, APasswordIsStoredScrambledAndShownUnchangedOnReopening) {
    {
        const auto form = openDialog();
        // Typing appends to the text already in the box, so only 25 of the 40 characters fit.
        QTest::keyClicks(control<QLineEdit>(*form, "UserEdit"), QString(40, u'u'));
        QTest::keyClicks(control<QLineEdit>(*form, "PasswordEdit"), QStringLiteral("abc"));
        click(*form, "OKBtn");
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_FALSE(form->isVisible());
    }
    // Only the shape of the stored password is checked: exactly 66 upper-case hex digits for the 3
    // typed characters. Reopening below shows it reads back as abc.
    const QRegularExpression hex66(QStringLiteral("^[0-9A-F]{66}$"));
    EXPECT_TRUE(hex66.match(stored("Password")).hasMatch()) << stored("Password").toStdString();
    // The user name box takes 32 characters; the dialog starts from "MANAGER".
    EXPECT_EQ(stored("User"), QStringLiteral("MANAGER") + QString(25, u'u'));

    const auto reopened = openDialog();
    const auto* password = control<QLineEdit>(*reopened, "PasswordEdit");
    EXPECT_EQ(password->text(), QStringLiteral("abc"));
    // One asterisk per character shows that the box echoes as a password.
    EXPECT_EQ(password->displayText(), QStringLiteral("***"));
    EXPECT_TRUE(messages_.shown().isEmpty());
}

// 40 characters each: longer than the 32 the edits take from the keyboard.
const QString kLongUser = QStringLiteral("0123456789").repeated(4);
const QString kLongPassword =
    QStringLiteral("pass word ").repeated(3) + QStringLiteral("0123456789");

// Settings holding a user name and password longer than the edits take from the keyboard.
class LongUserAndPasswordTest : public LinkSetupFormTest {
protected:
    // The base setup runs first, and then settings longer than 32 characters are stored directly,
    // bypassing the edits' limit.
    void SetUp() override {
        LinkSetupFormTest::SetUp();
        SetupSettings settings;
        settings.user = kLongUser;
        settings.password = kLongPassword;
        saveSetupSettings(registry_, settings);
    }
};

TEST_F(LongUserAndPasswordTest, AreShownAndSavedWholeByOK) {
    {
        const auto form = openDialog();
        EXPECT_EQ(control<QLineEdit>(*form, "UserEdit")->text(), kLongUser);
        EXPECT_EQ(control<QLineEdit>(*form, "PasswordEdit")->text(), kLongPassword);
        // Toggling Debug shows OK wrote the settings, and the long name and password come through
        // that write whole rather than cut to 32.
        QTest::keyClick(control<QCheckBox>(*form, "DebugChk"), Qt::Key_Space);
        click(*form, "OKBtn");
    }
    // readRunSettings reads the values back as the link reads them to run.
    const LinkSettings saved = readRunSettings(registry_);
    EXPECT_EQ(saved.user, kLongUser);
    EXPECT_EQ(saved.password, kLongPassword);
    EXPECT_TRUE(saved.debug);
}

TEST_F(LongUserAndPasswordTest, OnlyShrinkAndTypingStopsAt32Characters) {
    const auto form = openDialog();
    const std::pair<const char*, QString> edits[] = {{"UserEdit", kLongUser},
                                                     {"PasswordEdit", kLongPassword}};
    for (const auto& [name, stored] : edits) {
        SCOPED_TRACE(name);
        auto* edit = control<QLineEdit>(*form, name);
        // end(false) puts the cursor at the end without selecting, and a further character typed
        // at 40 characters is refused.
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("x"));
        EXPECT_EQ(edit->text(), stored);
        // Shortened in the middle, the text stays as short, and the cursor where it was.
        edit->setCursorPosition(10);
        // Backspace at position 10 removes the character at index 9, leaving 39 characters. That
        // is still over 32, so the typed x is refused and the cursor stays at 9.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("x"));
        EXPECT_EQ(edit->text(), QString(stored).remove(9, 1));
        EXPECT_EQ(edit->cursorPosition(), 9);
        // Typing 40 characters over a full selection replaces the text but keeps only the first
        // 32.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("a").repeated(40));
        EXPECT_EQ(edit->text(), QStringLiteral("a").repeated(32));
    }
}

TEST_F(LinkSetupFormTest, ShrinkingTheListRemovesTheOldSlotsAndKeepsPathCount) {
    registry_.createKey(Hive::CurrentUser, kKey);
    registry_.writeString(Hive::CurrentUser, kKey, "PathCount", "5");
    for (int slot = 0; slot < 5; ++slot) {
        registry_.writeString(Hive::CurrentUser, kKey, QStringLiteral("Path%1").arg(slot),
                              QStringLiteral("/co%1.mdb").arg(slot));
    }
    registry_.writeString(Hive::CurrentUser, kKey, "DBFile", "/co3.mdb");

    const auto form = openDialog();
    EXPECT_EQ(shownList(*form),
              (QStringList{"/co0.mdb", "/co1.mdb", "/co2.mdb", "/co3.mdb*", "/co4.mdb"}));
    // Rows are deleted from the end, so each row number still points at the intended entry.
    // Deleting the checked /co3.mdb passes the check to /co0.mdb.
    for (const int row : {4, 3, 2}) {
        pressDelete(*form, row, MessageButton::Yes);
    }
    EXPECT_EQ(shownList(*form), (QStringList{"/co0.mdb*", "/co1.mdb"}));
    click(*form, "OKBtn");

    EXPECT_EQ(stored("Path0"), QStringLiteral("/co0.mdb"));
    EXPECT_EQ(stored("Path1"), QStringLiteral("/co1.mdb"));
    for (const char* gone : {"Path2", "Path3", "Path4"}) {
        EXPECT_EQ(stored(gone), QStringLiteral("(missing)")) << gone;
    }
    // Only the slots beyond the shortened list are removed; PathCount itself stays at the old 5.
    EXPECT_EQ(stored("PathCount"), QStringLiteral("5"));
    EXPECT_EQ(stored("DBFile"), QStringLiteral("/co0.mdb"));
}

TEST_F(LinkSetupFormTest, CancelAfterChangesWritesNothing) {
    storeList({"a.mdb", "b.mdb*", "c.mdb"});
    const QByteArray before = hiveBytes();
    ASSERT_FALSE(before.isEmpty());

    const auto form = openDialog();
    QTest::keyClicks(control<QLineEdit>(*form, "UserEdit"), QStringLiteral("X"));
    QTest::keyClicks(control<QLineEdit>(*form, "PasswordEdit"), QStringLiteral("secret"));
    addDatabase(*form, QStringLiteral("d.mdb"));
    // Row 3 is the just-added d.mdb, so the check moves to it before row 0 is deleted.
    toggleCheck(*form, 3);
    pressDelete(*form, 0, MessageButton::Yes);
    // Each check box is toggled, so every kind of setting has changed before Cancel.
    for (const char* name : {"DebugChk", "CompanyChk", "DefaultRatesChk"}) {
        click(*form, name);
    }
    click(*form, "Button2");

    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(form->isVisible());
    // The hive file is byte-for-byte as before, so Cancel wrote nothing at all.
    EXPECT_EQ(hiveBytes(), before);
}

TEST_F(LinkSetupFormTest, CancelWithoutSettingsCreatesNoSettings) {
    const auto form = openDialog();
    QTest::keyClicks(control<QLineEdit>(*form, "UserEdit"), QStringLiteral("X"));
    click(*form, "Button2");
    // Cancel on an empty registry must not even create the hive file.
    EXPECT_FALSE(QFile::exists(registry_.hiveFile(Hive::CurrentUser)));
}

TEST_F(LinkSetupFormTest, UnreadableSettingsAreReportedAndTheDialogStartsFromTheDefaults) {
    // Each case plants one value the loader cannot read: a two-character password string, and a
    // user name stored as a number instead of a string.
    const std::vector<std::pair<QString, RegistryValue>> cases = {
        {"Password", RegistryValue::string("ZZ")},
        {"User", RegistryValue::dword(7)},
    };
    for (const auto& [name, bad] : cases) {
        registry_.deleteKey(Hive::CurrentUser, kKey);
        storeList({"a.mdb*"});
        registry_.writeString(Hive::CurrentUser, kKey, "Debug", "1");
        registry_.writeString(Hive::CurrentUser, kKey, "DefaultRates", "0");
        registry_.setValue(Hive::CurrentUser, kKey, name, bad);
        // The loader's own error text is captured first, so the dialog's message can be compared
        // with it exactly.
        const QString failure = errorTextOf([&] { loadSetupSettings(registry_); });
        // errorTextOf gives kNoError when nothing was thrown, so this shows the planted value
        // really fails to load.
        ASSERT_NE(failure, QString::fromLatin1(kNoError)) << name.toStdString();
        ASSERT_FALSE(failure.isEmpty()) << name.toStdString();
        messages_.clear();

        const auto form = openDialog();
        ASSERT_EQ(messages_.shown().size(), 1) << name.toStdString();
        EXPECT_EQ(messages_.shown().at(0).kind, MessageKind::Error);
        EXPECT_EQ(messages_.shown().at(0).text,
                  QStringLiteral("Error reading preferences \r") + failure);
        // Although a.mdb, Debug 1 and DefaultRates 0 were stored, the dialog shows the defaults:
        // empty boxes and list, Debug and Company unchecked, Default Rates checked.
        EXPECT_EQ(control<QLineEdit>(*form, "UserEdit")->text(), QString());
        EXPECT_EQ(control<QLineEdit>(*form, "PasswordEdit")->text(), QString());
        EXPECT_TRUE(shownList(*form).isEmpty());
        EXPECT_FALSE(control<QCheckBox>(*form, "DebugChk")->isChecked());
        EXPECT_FALSE(control<QCheckBox>(*form, "CompanyChk")->isChecked());
        EXPECT_TRUE(control<QCheckBox>(*form, "DefaultRatesChk")->isChecked());
    }
}

TEST_F(LinkSetupFormTest, AWriteFailureIsShownAndTheDialogClosesAsAfterOK) {
    storeList({"a.mdb*"});
    const QByteArray before = hiveBytes();
    const auto form = openDialog();
    QTest::keyClicks(control<QLineEdit>(*form, "UserEdit"), QStringLiteral("X"));

    // A folder where the hive's lock file belongs: no change can take the lock.
    const QString lockFile = registry_.hiveFile(Hive::CurrentUser) + QStringLiteral(".lock");
    // Any existing lock file is removed so the folder can be made at its path.
    QFile::remove(lockFile);
    ASSERT_TRUE(QDir().mkpath(lockFile));
    click(*form, "OKBtn");

    // The message names User, the value the save fails on, and the dialog still closes as
    // accepted.
    EXPECT_EQ(messages_.texts(MessageKind::Error), QStringList{"Failed to set data for 'User'"});
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // The failed save left the hive file byte-for-byte unchanged.
    EXPECT_EQ(hiveBytes(), before);
}

TEST_F(LinkSetupFormTest, TheBrowseButtonPutsTheChosenDatabaseInTheEdit) {
    const auto form = openDialog();
    auto* edit = control<QLineEdit>(*form, "DatabaseEdit");
    QTest::keyClicks(edit, QStringLiteral("/typed.mdb"));
    // The queued path is returned by the next file dialog. The second click below has nothing
    // queued, and the test expects the edit to stay as it was.
    messages_.answerNextFileDialog(QStringLiteral("/data/co1/payroll.mdb"));
    click(*form, "DatabaseEditButton");
    EXPECT_EQ(edit->text(), QStringLiteral("/data/co1/payroll.mdb"));
    ASSERT_EQ(messages_.fileDialogs().size(), 1);
    const FileDialogRequest& request = messages_.fileDialogs().at(0);
    EXPECT_EQ(request.title, QStringLiteral("Select Sage Database"));
    EXPECT_EQ(request.filter, QStringLiteral("Sage Data|*.mdb"));
    // The text already typed is offered as the dialog's starting file name.
    EXPECT_EQ(request.fileName, QStringLiteral("/typed.mdb"));
    EXPECT_TRUE(request.mustExist);

    // Cancelling the dialog keeps what was there.
    click(*form, "DatabaseEditButton");
    EXPECT_EQ(edit->text(), QStringLiteral("/data/co1/payroll.mdb"));
}

TEST_F(LinkSetupFormTest, HintsGoToTheHintPanelInsteadOfAPopUp) {
    const auto form = openDialog();
    const auto* panel = control<QLabel>(*form, "Panel3");
    const std::vector<std::pair<QWidget*, QString>> hints = {
        {control<QWidget>(*form, "UserEdit"), " Enter a Sage User Name"},
        {control<QWidget>(*form, "PasswordEdit"), " Enter the sage password"},
        {control<QWidget>(*form, "DatabaseEdit"), "Select database to add to the list."},
        {control<QWidget>(*form, "DatabaseEditButton"), "Select database to add to the list."},
        {list(*form)->viewport(), "List of available databases, Check active database"},
        {control<QWidget>(*form, "CompanyChk"), "Tick to reference company pay elements"},
    };
    for (const auto& [widget, hint] : hints) {
        // A tooltip help event at a point inside each control stands in for hovering. The hint
        // must appear in Panel3 and no tooltip may show.
        const QPoint inside(2, 2);
        QHelpEvent event(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
        QApplication::sendEvent(widget, &event);
        EXPECT_EQ(panel->text(), hint);
        EXPECT_FALSE(QToolTip::isVisible()) << hint.toStdString();
    }
}

TEST_F(LinkSetupFormTest, TheAboutPanelShowsTheAboutBox) {
    const auto form = openDialog();
    QString shownTitle;
    // The about box is modal, so the click returns only once it closes. A zero-delay timer runs
    // inside its event loop, records its title and closes it.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shownTitle = box->windowTitle();
            box->close();
        }
    });
    QTest::mouseClick(control<QLabel>(*form, "Panel2"), Qt::LeftButton);
    EXPECT_EQ(shownTitle, QStringLiteral("About Vantrel"));
}

// The keyboard reaches it too: Tab after Cancel, then Space or Enter.
TEST_F(LinkSetupFormTest, TabReachesTheAboutPanelAfterCancelAndAKeyOpensIt) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        const auto form = openDialog();
        // The window must be active before Tab can move focus between its controls.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        auto* cancel = control<QPushButton>(*form, "Button2");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Tab);
        auto* panel = control<QLabel>(*form, "Panel2");
        ASSERT_EQ(QApplication::focusWidget(), panel);
        // Panel2 marks focus by switching to the highlighted text role, and switches back to
        // WindowText once focus leaves it.
        EXPECT_EQ(panel->foregroundRole(), QPalette::HighlightedText);
        QString shownTitle;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shownTitle = box->windowTitle();
                box->close();
            }
        });
        QTest::keyClick(panel, key);
        EXPECT_EQ(shownTitle, QStringLiteral("About Vantrel"));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        control<QLineEdit>(*form, "UserEdit")->setFocus();
        EXPECT_EQ(panel->foregroundRole(), QPalette::WindowText);
    }
}

TEST_F(LinkSetupFormTest, TheLinkLibrarysLinkSetupShowsTheDialogModally) {
    DeliverableLibrary library(QStringLiteral("Vantrel"));
    ASSERT_NE(library.handle(), 0u) << library.lastError().toStdString();
    // The entry point is called as a function with no arguments and no result. It blocks while its
    // modal dialog is open, so the timer below types the user name and presses OK.
    const auto linkSetup = reinterpret_cast<void (*)()>(library.entryPoint("LinkSetup"));
    ASSERT_NE(linkSetup, nullptr);

    QString shownTitle;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        shownTitle = dialog->windowTitle();
        dialog->findChild<QLineEdit*>(QStringLiteral("UserEdit"))->setText(QStringLiteral("CLERK"));
        dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    linkSetup();

    EXPECT_EQ(shownTitle, QStringLiteral("Sage User Setup"));
    // The user name typed into the library's dialog is read back from this test's registry.
    EXPECT_EQ(stored("User"), QStringLiteral("CLERK"));
}

}  // namespace
}  // namespace quelm
