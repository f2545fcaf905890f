/*
 * Tests for the TPayrollSel export dialog, each run on a data folder of its own that the
 * PayrollDataTest fixture builds from year, group and employee tables and an ini file. runExport
 * builds the dialog with a ScriptedMessageSeam, a link library name and a fixed clock, then calls
 * RunExport. A zero-delay timer hands the shown dialog to a test's lambda, which works it as a
 * user would and must close it. Message box texts are read back from the seam, and calls into the
 * LinkStandIn library are read from the calls.txt file that the library is told of through an
 * environment variable. The last, parameterised test drives the same period and group choice
 * through the dialog and through the command-line program, and compares the dates and groups of
 * the two.
 */
#include "export/forms/payroll_sel_form.h"

#include "export/quelm_export_tables.h"
#include "export/rate_mapping.h"
#include "platform/profile/profile_file.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/export/payroll_data_fixture.h"
#include "tests/support/link_stand_in_test.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

namespace quelm::exporting {
namespace {

using testing::GroupSpec;

// Given to every dialog as its clock in runExport, so whatever the dialog takes from today is the
// same on every run.
const QDate kToday(2024, 6, 1);
// Weekly pay years from Monday 3 April 2023; the one of 2024 starts on Monday 1 April.
const GroupSpec kHourly{1, "Hourly", PayPeriodKind::Weekly, 0, {2023, 4, 3}};
// Monthly on the 20th with its pay year from 20 January 2024; the fourth field is the day that the
// day list shows for monthly kinds.
const GroupSpec kOffice{2, "Office", PayPeriodKind::MonthlyOnDate, 20, {2024, 1, 20}};

// The export dialog on a data folder of its own, with the stand-in link library noting its calls.
class PayrollSelTest : public testing::PayrollDataTest {
protected:
    // The base SetUp goes first because folder() and path() only point into the new data folder
    // after it has run.
    void SetUp() override {
        PayrollDataTest::SetUp();
        // LinkStandIn appends one line per call to this file, and calls() reads it back; the
        // variable has to be set before any export loads the library.
        qputenv("QUELM_STAND_IN_CALLS", QFile::encodeName(path(QStringLiteral("calls.txt"))));
        // UK English makes the dialog show dates as dd/MM/yyyy, which every expected date string
        // in these tests assumes.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Tests that set the ini value Dir to this folder need it to exist before the export
        // writes into it.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        makeYears({2023, 2024});
        makeEmployees();
    }
    // Undoes SetUp in reverse order, so later tests in the same process get the C locale and no
    // call file.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        qunsetenv("QUELM_STAND_IN_CALLS");
        PayrollDataTest::TearDown();
    }

    // Runs the export; once the dialog is up, `act` works it as a user would and must close it.
    // Returns whether the dialog was shown at all.
    bool runExport(const std::function<void(TPayrollSel&)>& act,
                   const QString& linkLibrary = QStringLiteral("LinkStandIn")) {
        // The dialog is a local, so it and anything it owns end with this call.
        TPayrollSel dialog({messages, linkLibrary, [] { return kToday; }});
        dialog.setDataFolder(folder());
        bool shown = false;
        // A zero-delay timer only fires once RunExport has entered its modal loop, so act runs on
        // the dialog while it is shown. When RunExport stops before showing it, as in the no-group
        // test, shown stays false.
        QTimer::singleShot(0, &dialog, [&] {
            shown = true;
            act(dialog);
            // Without this, an act that forgot to close the dialog would leave RunExport waiting
            // forever; rejecting it lets the run return and the test fail.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialog.reject();
            }
        });
        dialog.RunExport();
        return shown;
    }

    // Uses EXPECT and not ASSERT because ASSERT cannot be used in a function that returns a value;
    // a missing name is reported with the object name it looked for.
    template <typename Widget>
    static Widget* control(const TPayrollSel& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString text(const TPayrollSel& dialog, const char* name) {
        return control<QLineEdit>(dialog, name)->text();
    }
    // On the button's left end, where a radio button or check box has its indicator.
    static void click(const TPayrollSel& dialog, const char* name) {
        auto* button = control<QAbstractButton>(dialog, name);
        // The point is 8 pixels from the left edge and half-way down, which also lands inside a
        // push button.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // Sets the spin box directly. The value read back afterwards can differ from the one typed,
    // because the dialog wraps it round the pay year.
    static void typePeriod(const TPayrollSel& dialog, int number) {
        control<QSpinBox>(dialog, "PerNumEdit")->setValue(number);
    }
    // The window must be active before focus and typed keys reach the field; otherwise a later Tab
    // would not move focus, and the leaving-the-field check would never run.
    static void typeIdentifier(TPayrollSel& dialog, const QString& typed) {
        auto* edit = control<QLineEdit>(dialog, "CompIDEdit");
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, typed);
    }
    // No file means LinkStandIn was never called, which gives an empty list; blank lines are
    // skipped, so a trailing newline adds no entry.
    QStringList calls() const {
        QFile file(path(QStringLiteral("calls.txt")));
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }
    // The name follows the company identifier: with the default A the file is APAY.TXT. It lies in
    // out only when the test has set Dir to that folder.
    QString exportFile() const { return path(QStringLiteral("out/APAY.TXT")); }

    // Records each message box text instead of showing it, can be cleared between steps, and
    // answers file dialogs queued with answerNextFileDialog.
    ScriptedMessageSeam messages;
};

// Nothing of the dialog's own is saved yet, so every field shows its default, and the kind buttons
// and their captions are checked by name.
TEST_F(PayrollSelTest, FirstStartShowsTheDefaultsUnderTheGivenNamesAndCaptions) {
    makeGroups({kHourly, kOffice});
    EXPECT_TRUE(runExport([&](TPayrollSel& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QLatin1String("Sage Payroll Export"));
        EXPECT_EQ(dialog.size(), QSize(335, 458));
        EXPECT_EQ(text(dialog, "CompIDEdit"), QLatin1String("A"));
        EXPECT_EQ(control<QLabel>(dialog, "FileTxt")->text(), QLatin1String("APAY.TXT"));
        EXPECT_EQ(text(dialog, "DirectoryEdit1"), folder());
        EXPECT_FALSE(control<QCheckBox>(dialog, "RemoteChk")->isChecked());
        EXPECT_EQ(control<QCheckBox>(dialog, "RemoteChk")->text(),
                  QLatin1String("Sage is NOT Installed on this PC"));
        EXPECT_EQ(control<QSpinBox>(dialog, "YearEdit")->value(), 2024);
        EXPECT_TRUE(control<QSpinBox>(dialog, "YearEdit")->isEnabled());
        EXPECT_EQ(control<QSpinBox>(dialog, "PerNumEdit")->value(), 1);
        // Only the kinds that have groups can be chosen; the first of them is.
        const std::pair<const char*, const char*> kinds[] = {{"WeekRBtn", "Weekly"},
                                                             {"BiWeekRBtn", "Bi Weekly"},
                                                             {"MonthRBtn", "Monthly (on Date)"},
                                                             {"MonthLRBtn", "Monthly (LastDay)"},
                                                             {"CalMonRBtn", "Calendar Monthly"},
                                                             {"FourWeekRBtn", "Four Weekly"}};
        for (const auto& [name, caption] : kinds) {
            auto* button = control<QRadioButton>(dialog, name);
            EXPECT_EQ(button->text(), QLatin1String(caption));
            // Only kHourly (weekly) and kOffice (monthly on a date) exist, so exactly these two
            // buttons are enabled.
            const bool hasGroups = QLatin1String(name) == QLatin1String("WeekRBtn") ||
                                   QLatin1String(name) == QLatin1String("MonthRBtn");
            EXPECT_EQ(button->isEnabled(), hasGroups) << name;
        }
        EXPECT_TRUE(control<QRadioButton>(dialog, "WeekRBtn")->isChecked());
        // With one group of the chosen weekly kind, neither the day panel nor the group list is
        // shown.
        EXPECT_FALSE(control<QWidget>(dialog, "MDayPanel")->isVisible());
        EXPECT_FALSE(control<QListWidget>(dialog, "GrpLBox")->isVisible());
        EXPECT_FALSE(control<QLineEdit>(dialog, "FromDateEdit")->isEnabled());
        // Period 1 of the 2024 weekly pay year: 3 April 2023 plus 52 weeks (364 days) is Monday 1
        // April 2024, and the period ends 6 days later.
        EXPECT_EQ(text(dialog, "FromDateEdit"), QLatin1String("01/04/2024"));
        EXPECT_EQ(text(dialog, "ToDateEdit"), QLatin1String("07/04/2024"));
        for (const char* name : {"BitBtn1", "BitBtn2", "sBitBtn1", "sageratesbtn"}) {
            EXPECT_NE(control<QPushButton>(dialog, name), nullptr);
        }
        EXPECT_EQ(control<QPushButton>(dialog, "sBitBtn1")->text(), QLatin1String("Setup"));
        click(dialog, "BitBtn2");
    }));
    EXPECT_TRUE(messages.texts().isEmpty());
    // Cancel writes nothing.
    EXPECT_EQ(iniValue(QStringLiteral("ID")), QLatin1String("(none)"));
}

// Leaving the field with Tab upper-cases the identifier and renames the file label to match; a
// rejected identifier keeps the last valid label.
TEST_F(PayrollSelTest, TheIdentifierIsCheckedOnLeavingTheField) {
    makeGroups({kHourly});
    runExport([&](TPayrollSel& dialog) {
        typeIdentifier(dialog, QStringLiteral("b"));
        QTest::keyClick(control<QLineEdit>(dialog, "CompIDEdit"), Qt::Key_Tab);
        EXPECT_EQ(text(dialog, "CompIDEdit"), QLatin1String("B"));
        EXPECT_EQ(control<QLabel>(dialog, "FileTxt")->text(), QLatin1String("BPAY.TXT"));
        EXPECT_TRUE(messages.texts().isEmpty());

        // Both a symbol and an empty field are refused the same way: one message, and focus back
        // in the field.
        for (const QString& typed : {QStringLiteral("#"), QString()}) {
            messages.clear();
            typeIdentifier(dialog, typed);
            QTest::keyClick(control<QLineEdit>(dialog, "CompIDEdit"), Qt::Key_Tab);
            EXPECT_EQ(messages.texts(), QStringList{"Invalid Company Identifier"})
                << typed.toStdString();
            EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(dialog, "CompIDEdit"));
            EXPECT_EQ(control<QLabel>(dialog, "FileTxt")->text(), QLatin1String("BPAY.TXT"));
        }
        click(dialog, "BitBtn2");
    });
}

// Enter takes the default OK button without leaving the field: the same check stops it, so that
// a character such as "/" never reaches the file's path.
TEST_F(PayrollSelTest, TheIdentifierIsCheckedOnOkAndTheDialogStaysOpen) {
    makeGroups({kHourly});
    setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
    runExport([&](TPayrollSel& dialog) {
        // Return presses the default OK button; each bad character must leave the dialog open and
        // the focus in the identifier field.
        for (const char* typed : {"/", "."}) {
            messages.clear();
            typeIdentifier(dialog, QLatin1String(typed));
            QTest::keyClick(control<QLineEdit>(dialog, "CompIDEdit"), Qt::Key_Return);
            EXPECT_EQ(messages.texts(), QStringList{"Invalid Company Identifier"}) << typed;
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(dialog, "CompIDEdit"));
        }
        messages.clear();
        typeIdentifier(dialog, QStringLiteral("c"));
        // Ticking RemoteChk keeps the run from loading any link library, so the only result is the
        // file itself.
        click(dialog, "RemoteChk");
        QTest::keyClick(control<QLineEdit>(dialog, "CompIDEdit"), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Only the accepted identifier C produced a file; the refused attempts left nothing in out.
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files), QStringList{"CPAY.TXT"});
    EXPECT_EQ(iniValue(QStringLiteral("ID")), QLatin1String("C"));
}

// Each case types a period just outside its kind's range and expects it wrapped round: 0 goes to
// the last period, one past the last goes to 1.
TEST_F(PayrollSelTest, PeriodNumbersWrapRoundTheKindsPayYear) {
    struct Case {
        qint32 kind;
        const char* button;
        int typed;
        int expected;
    };
    const Case cases[] = {{PayPeriodKind::Weekly, "WeekRBtn", 0, 52},
                          {PayPeriodKind::Weekly, "WeekRBtn", 53, 1},
                          {PayPeriodKind::BiWeekly, "BiWeekRBtn", 0, 26},
                          {PayPeriodKind::CalendarMonthly, "CalMonRBtn", 0, 12},
                          {PayPeriodKind::FourWeekly, "FourWeekRBtn", 0, 13},
                          {PayPeriodKind::FourWeekly, "FourWeekRBtn", 14, 1}};
    QList<GroupSpec> groups;
    for (const Case& c : cases) {
        // The group number is the kind plus 10, so the numbers stay distinct; every group's pay
        // year starts on 1 April 2024.
        groups.append({c.kind + 10, "G", c.kind, 0, {2024, 4, 1}});
    }
    // Two cases share a kind, and the mutable seen list keeps only the first group of each kind,
    // so each button has exactly one group behind it.
    groups.removeIf([&, seen = QList<qint32>()](const GroupSpec& g) mutable {
        const bool again = seen.contains(g.kind);
        seen.append(g.kind);
        return again;
    });
    makeGroups(groups);
    runExport([&](TPayrollSel& dialog) {
        for (const Case& c : cases) {
            click(dialog, c.button);
            typePeriod(dialog, c.typed);
            EXPECT_EQ(control<QSpinBox>(dialog, "PerNumEdit")->value(), c.expected)
                << c.button << " " << c.typed;
            // When the value wrapped to 1, the typed value minus one is the highest period (53
            // gives 52, 14 gives 13); otherwise the wrapped value itself is the highest.
            EXPECT_EQ(dialog.highestPeriodNumber(), c.expected == 1 ? c.typed - 1 : c.expected);
        }
        // A weekly pay year from 1 April 2024: period 52 ends on 30 March 2025.
        click(dialog, "WeekRBtn");
        // Typed 0 wraps to period 52, which starts 51 weeks (357 days) after 1 April 2024, on 24
        // March 2025.
        typePeriod(dialog, 0);
        EXPECT_EQ(text(dialog, "FromDateEdit"), QLatin1String("24/03/2025"));
        EXPECT_EQ(text(dialog, "ToDateEdit"), QLatin1String("30/03/2025"));
        click(dialog, "BitBtn2");
    });
    EXPECT_TRUE(messages.texts().isEmpty());
}

// kHourly's 2024 pay year starts on 1 April. A second weekly group starting 3 days later is ticked
// with it, while one starting 8 days later is not.
TEST_F(PayrollSelTest, GroupsWhosePayYearsStartWithinAWeekAreTicked) {
    struct Case {
        QDate secondStart;
        bool secondTicked;
    };
    for (const Case& c : {Case{{2024, 4, 4}, true}, Case{{2024, 4, 9}, false}}) {
        makeGroups({kHourly, {3, "Second", PayPeriodKind::Weekly, 0, c.secondStart}});
        runExport([&](TPayrollSel& dialog) {
            auto* list = control<QListWidget>(dialog, "GrpLBox");
            EXPECT_TRUE(list->isVisible());
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->item(0)->text(), QLatin1String("  1 Hourly"));
            EXPECT_EQ(list->item(1)->text(), QLatin1String("  3 Second"));
            // Each line carries its group's number; nothing is read back from the text.
            EXPECT_EQ(list->item(1)->data(Qt::UserRole).toInt(), 3);
            EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
            EXPECT_EQ(list->item(1)->checkState(), c.secondTicked ? Qt::Checked : Qt::Unchecked);
            // CollectGroups returns only the ticked lines' groups.
            EXPECT_EQ(dialog.CollectGroups().size(), c.secondTicked ? 2 : 1);
            // The selected line picks the group whose pay year the dates follow.
            list->setCurrentRow(1);
            // setCurrentRow emits no click, so the click handler is called by hand to make the
            // dates follow the selected group.
            dialog.GrpLBoxClick();
            // With year 2024 and period 1, the From date is the second group's own start date.
            EXPECT_EQ(text(dialog, "FromDateEdit"), c.secondStart.toString("dd/MM/yyyy"));
            click(dialog, "BitBtn2");
        });
        // Removing both group tables lets the next case's makeGroups start without the previous
        // case's groups.
        QFile::remove(path(QStringLiteral("data/groupdt.db")));
        QFile::remove(path(QStringLiteral("data/groupnm.db")));
    }
}

// Two groups are monthly on a date (days 5 and 20) and one is monthly on the last weekday 5, which
// the day list shows as Fri.
TEST_F(PayrollSelTest, MonthlyKindsListTheirDaysAndExportOnlyTheChosenDay) {
    makeGroups({{1, "Fifth", PayPeriodKind::MonthlyOnDate, 5, {2024, 1, 5}},
                kOffice,
                {3, "Fridays", PayPeriodKind::MonthlyLastDay, 5, {2024, 1, 26}}});
    runExport([&](TPayrollSel& dialog) {
        click(dialog, "MonthRBtn");
        auto* days = control<QComboBox>(dialog, "MDayCBox");
        EXPECT_TRUE(control<QWidget>(dialog, "MDayPanel")->isVisible());
        EXPECT_EQ(control<QLabel>(dialog, "MDayTxt")->text(), QLatin1String("On Date :"));
        ASSERT_EQ(days->count(), 2);
        EXPECT_EQ(days->itemText(0), QLatin1String("5"));
        EXPECT_EQ(days->itemText(1), QLatin1String("20"));
        EXPECT_TRUE(days->isEnabled());
        // The first day in the list is chosen at the start, and monthDay returns it as a number.
        EXPECT_EQ(dialog.monthDay(), 5);
        days->setFocus();
        // The Down key moves the combo box to its second entry, 20.
        QTest::keyClick(days, Qt::Key_Down);
        EXPECT_EQ(dialog.monthDay(), 20);
        // The pay years start 15 days apart: the second line starts unticked.
        auto* list = control<QListWidget>(dialog, "GrpLBox");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
        // Both lines are now ticked, yet only group 2 comes back, because CollectGroups keeps just
        // the groups paid on the chosen day 20.
        list->item(1)->setCheckState(Qt::Checked);
        QList<qint32> numbers;
        for (const TGroup* group : dialog.CollectGroups()) {
            numbers.append(group->GroupNo);
        }
        EXPECT_EQ(numbers, QList<qint32>{2});

        // The last-day kind has a single group, so the day list holds just its weekday, and both
        // the list and its panel are disabled; monthDay still reports the weekday number 5.
        click(dialog, "MonthLRBtn");
        EXPECT_EQ(control<QLabel>(dialog, "MDayTxt")->text(), QLatin1String("On Day :"));
        ASSERT_EQ(days->count(), 1);
        EXPECT_EQ(days->itemText(0), QLatin1String("Fri"));
        EXPECT_FALSE(days->isEnabled());
        EXPECT_FALSE(control<QWidget>(dialog, "MDayPanel")->isEnabled());
        EXPECT_EQ(dialog.monthDay(), 5);
        click(dialog, "BitBtn2");
    });
    EXPECT_TRUE(messages.texts().isEmpty());
}

// The saved PerNum 3 is shown first. Typing 7 moves the dates to 1 April 2024 plus 6 weeks, 13 May
// 2024, and switching kind shows the saved 3 again instead of the typed 7.
TEST_F(PayrollSelTest, SwitchingKindsShowsTheSavedPeriodNumberAgain) {
    setIniValue(QStringLiteral("PerNum"), QStringLiteral("3"));
    makeGroups({kHourly, kOffice});
    runExport([&](TPayrollSel& dialog) {
        EXPECT_EQ(control<QSpinBox>(dialog, "PerNumEdit")->value(), 3);
        typePeriod(dialog, 7);
        EXPECT_EQ(text(dialog, "FromDateEdit"), QLatin1String("13/05/2024"));
        click(dialog, "MonthRBtn");
        EXPECT_EQ(control<QSpinBox>(dialog, "PerNumEdit")->value(), 3);
        click(dialog, "BitBtn2");
    });
}

// The year table holds 2023 and 2024, so the spin box clamps 2030 down to 2024 and 2001 up to
// 2023. Period 1 of 2023 then starts on kHourly's own start, 3 April 2023.
TEST_F(PayrollSelTest, TheYearStaysWithinTheYearTable) {
    makeGroups({kHourly});
    runExport([&](TPayrollSel& dialog) {
        auto* year = control<QSpinBox>(dialog, "YearEdit");
        year->setValue(2030);
        EXPECT_EQ(year->value(), 2024);
        year->setValue(2001);
        EXPECT_EQ(year->value(), 2023);
        EXPECT_EQ(text(dialog, "FromDateEdit"), QLatin1String("03/04/2023"));
        click(dialog, "BitBtn2");
    });
    // With a single year left in the table there is nothing to choose, and the year field is
    // disabled.
    QFile::remove(path(QStringLiteral("data/sysyear.db")));
    makeYears({2024});
    runExport([&](TPayrollSel& dialog) {
        EXPECT_FALSE(control<QSpinBox>(dialog, "YearEdit")->isEnabled());
        click(dialog, "BitBtn2");
    });
}

// The only group has kind 7, which none of the six kind buttons stands for, so RunExport reports
// an error and never shows the dialog.
TEST_F(PayrollSelTest, NoGroupOfAKindStopsTheRunBeforeTheDialogShows) {
    makeGroups({{4, "Odd", 7, 0, {2024, 4, 1}}});
    EXPECT_FALSE(runExport([](TPayrollSel&) {}));
    EXPECT_EQ(messages.texts(), QStringList{"Payroll Creation Exception"});
    messages.clear();
    // Without the group name table, the group table error comes first, followed by the same
    // creation error.
    QFile::remove(path(QStringLiteral("data/groupnm.db")));
    EXPECT_FALSE(runExport([](TPayrollSel&) {}));
    EXPECT_EQ(messages.texts(),
              (QStringList{"Payroll GroupDT/NM DB Exception", "Payroll Creation Exception"}));
}

// Period 2 writes the three records and passes the file's full path to the link's PassHoursToSage.
// The chosen period and RemoteSage 0 are saved afterwards.
TEST_F(PayrollSelTest, OkWritesTheFileAndHandsItToTheLink) {
    makeGroups({kHourly});
    setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
    runExport([&](TPayrollSel& dialog) {
        typePeriod(dialog, 2);
        click(dialog, "BitBtn1");
    });
    EXPECT_EQ(readFile(exportFile()), "1001,1,008.00\r\n1001,2,002.00\r\n1002,1,007.50\r\n");
    EXPECT_EQ(calls(), QStringList{"PassHoursToSage " + exportFile()});
    EXPECT_EQ(messages.texts(),
              (QStringList{"Payroll Export File Created", "Payroll Export to Sage Complete"}));
    EXPECT_EQ(iniValue(QStringLiteral("PerNum")), QLatin1String("2"));
    EXPECT_EQ(iniValue(QStringLiteral("RemoteSage")), QLatin1String("0"));
}

// A saved RemoteSage of 1 starts the dialog with RemoteChk ticked, so OK writes the file and calls
// nothing in a link library.
TEST_F(PayrollSelTest, RemoteWritesTheFileAndLoadsNoLinkLibrary) {
    makeGroups({kHourly});
    setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
    setIniValue(QStringLiteral("RemoteSage"), QStringLiteral("1"));
    runExport([&](TPayrollSel& dialog) {
        EXPECT_TRUE(control<QCheckBox>(dialog, "RemoteChk")->isChecked());
        click(dialog, "BitBtn1");
    });
    EXPECT_TRUE(QFile::exists(exportFile()));
    EXPECT_TRUE(calls().isEmpty());
    // No word besides the engine's own.
    EXPECT_EQ(messages.texts(), QStringList{"Payroll Export File Created"});
}

// A link library that cannot be loaded is reported after the file was made, and the file is left
// in place.
TEST_F(PayrollSelTest, TheLinkLibraryMissingIsAnErrorAndTheFileStays) {
    makeGroups({kHourly});
    setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
    runExport([&](TPayrollSel& dialog) { click(dialog, "BitBtn1"); },
              QStringLiteral("NoSuchLinkLibrary"));
    EXPECT_TRUE(QFile::exists(exportFile()));
    EXPECT_EQ(messages.texts(),
              (QStringList{"Payroll Export File Created", "Error 0 Loading Vantrel DLL."}));
    messages.clear();
    // A library that loads but fails during the hand-over ends in the general creation error
    // instead.
    runExport([&](TPayrollSel& dialog) { click(dialog, "BitBtn1"); },
              QStringLiteral("LinkStandInAboutOnly"));
    EXPECT_EQ(messages.texts(),
              (QStringList{"Payroll Export File Created", "Payroll Creation Exception"}));
}

// The year table error is told while the dialog is being set up, and the run goes on to show the
// dialog all the same.
TEST_F(PayrollSelTest, AMissingYearTableIsToldAndTheDialogStillOpens) {
    makeGroups({kHourly});
    QFile::remove(path(QStringLiteral("data/sysyear.db")));
    EXPECT_TRUE(runExport([&](TPayrollSel& dialog) {
        EXPECT_EQ(messages.texts(), QStringList{"Payroll SysYear DB Exception"});
        click(dialog, "BitBtn2");
    }));
}

TEST_F(PayrollSelTest, SageRatesOpensTheRateDialogOverThisOne) {
    makeGroups({kHourly});
    runExport([&](TPayrollSel& dialog) {
        QString shownOver;
        // Queued before the click, this timer fires inside the rate dialog's own modal loop. It
        // records that dialog's parent and closes it with its BitBtn2.
        QTimer::singleShot(0, &dialog, [&] {
            QWidget* rates = QApplication::activeModalWidget();
            ASSERT_NE(rates, nullptr);
            shownOver =
                rates->parentWidget() != nullptr ? rates->parentWidget()->objectName() : QString();
            rates->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
        });
        click(dialog, "sageratesbtn");
        // The rate dialog's parent is this dialog, and closing the rate dialog leaves this one
        // open.
        EXPECT_EQ(shownOver, QLatin1String("PayrollSel"));
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "BitBtn2");
    });
}

// The Setup button calls the link's LinkSetup, which LinkStandIn notes; cancelling afterwards adds
// no other call.
TEST_F(PayrollSelTest, SetupOpensTheLinksSetup) {
    makeGroups({kHourly});
    runExport([&](TPayrollSel& dialog) {
        click(dialog, "sBitBtn1");
        click(dialog, "BitBtn2");
    });
    EXPECT_EQ(calls(), QStringList{"LinkSetup"});
}

// The choices are saved before the request is read, so an invalid date still leaves them as
// typed.
TEST_F(PayrollSelTest, AnInvalidDateAtOkFailsAfterSavingTheTypedChoices) {
    makeGroups({kHourly});
    runExport([&](TPayrollSel& dialog) {
        typeIdentifier(dialog, QStringLiteral("q"));
        control<QLineEdit>(dialog, "DirectoryEdit1")->setText(path(QStringLiteral("out")));
        typePeriod(dialog, 5);
        // Ticking SpecDatesCBox enables the date fields so that they can be typed in.
        click(dialog, "SpecDatesCBox");
        EXPECT_TRUE(control<QLineEdit>(dialog, "FromDateEdit")->isEnabled());
        // 31 February does not exist, so reading the request fails after the choices have been
        // saved.
        control<QLineEdit>(dialog, "FromDateEdit")->setText(QStringLiteral("31/02/2024"));
        click(dialog, "BitBtn1");
    });
    EXPECT_EQ(messages.texts(), QStringList{"Payroll Creation Exception"});
    // No file is written under the new identifier, and no link call is made.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out/QPAY.TXT"))));
    EXPECT_EQ(iniValue(QStringLiteral("ID")), QLatin1String("Q"));
    EXPECT_EQ(iniValue(QStringLiteral("Dir")), path(QStringLiteral("out")));
    EXPECT_EQ(iniValue(QStringLiteral("PerNum")), QLatin1String("5"));
    EXPECT_TRUE(calls().isEmpty());
}

// The dates are shown whole: the fields are wide enough for every digit in their own font.
TEST_F(PayrollSelTest, TheDateFieldsShowTheWholeDate) {
    makeGroups({kHourly});
    runExport([&](TPayrollSel& dialog) {
        for (const char* name : {"FromDateEdit", "ToDateEdit"}) {
            auto* edit = control<QLineEdit>(dialog, name);
            // The line edit's frame sits on both sides, so it is taken off twice.
            const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
            // The line edit keeps 2 pixels each side of its text.
            const int textRoom = edit->width() - 2 * frame - 2 * 2;
            // The text's width in the field's own font must fit in what is left over.
            EXPECT_GE(textRoom, edit->fontMetrics().horizontalAdvance(edit->text()))
                << name << " " << edit->width();
        }
        click(dialog, "BitBtn2");
    });
}

// Tab goes down the dialog as it is laid out: the buttons row by row, then round to the top.
TEST_F(PayrollSelTest, TabFollowsTheLayoutDownToTheButtonsAndRoundToTheYear) {
    makeGroups({kHourly});
    runExport([&](TPayrollSel& dialog) {
        typeIdentifier(dialog, QStringLiteral("A"));
        QStringList reached;
        // Eight presses of Tab starting from the identifier field go through the rest of the
        // dialog and round to YearEdit at the top.
        for (int step = 0; step < 8; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget()->objectName());
        }
        EXPECT_EQ(reached,
                  (QStringList{"DirectoryEdit1", "DirectoryEdit1Button", "RemoteChk", "sBitBtn1",
                               "sageratesbtn", "BitBtn1", "BitBtn2", "YearEdit"}));
        click(dialog, "BitBtn2");
    });
}

// The field is narrower than most paths and shows their end; its tip holds the whole path, also
// once another folder is chosen.
TEST_F(PayrollSelTest, TheOutputDirectorysTipHoldsTheWholePath) {
    makeGroups({kHourly});
    // The nested folder gives a path longer than the field is wide.
    const QString deep = path(QStringLiteral("out/a rather long folder name/and another one"));
    ASSERT_TRUE(QDir().mkpath(deep));
    setIniValue(QStringLiteral("Dir"), deep);
    runExport([&](TPayrollSel& dialog) {
        auto* edit = control<QLineEdit>(dialog, "DirectoryEdit1");
        EXPECT_EQ(edit->toolTip(), deep);
        // The cursor at the end makes the field show the end of the path.
        EXPECT_EQ(edit->cursorPosition(), deep.size());
        // The next directory dialog is answered with out, so the tip has to follow the new choice.
        messages.answerNextFileDialog(path(QStringLiteral("out")));
        QTest::mouseClick(control<QAbstractButton>(dialog, "DirectoryEdit1Button"), Qt::LeftButton);
        EXPECT_EQ(edit->toolTip(), path(QStringLiteral("out")));
        click(dialog, "BitBtn2");
    });
}

// Such a group would get a blank day and made-up dates: it is named and left out, and the other
// groups are exported as before.
TEST_F(PayrollSelTest, ALastDayGroupWhoseDayIsNoWeekdayIsNamedAndLeftOut) {
    // The weekday 9 of group 5 lies outside 1 to 7, so it is reported as the dialog is set up.
    // Group 5 is its kind's only group, so MonthLRBtn stays disabled.
    makeGroups({kHourly, {5, "Fridays", PayPeriodKind::MonthlyLastDay, 9, {2024, 1, 26}}});
    setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
    EXPECT_TRUE(runExport([&](TPayrollSel& dialog) {
        EXPECT_EQ(messages.texts(),
                  QStringList{"group 5 is paid Monthly (LastDay), but its day (PeriodEnd) 9 is "
                              "not a weekday 1 (Monday) to 7 (Sunday); correct the group in "
                              "Quelm"});
        EXPECT_FALSE(control<QRadioButton>(dialog, "MonthLRBtn")->isEnabled());
        messages.clear();
        // With RemoteChk ticked, the weekly group exports on its own and only the file message
        // follows.
        click(dialog, "RemoteChk");
        click(dialog, "BitBtn1");
    }));
    EXPECT_EQ(messages.texts(), QStringList{"Payroll Export File Created"});
}

// The comma set as the code of rate 2 is refused before anything is written, so neither a file nor
// a link call results.
TEST_F(PayrollSelTest, ARateCodeThatWouldSplitItsRecordIsToldAndNothingIsWritten) {
    makeGroups({kHourly});
    setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
    profile::ProfileFile(QLatin1String(kRatesIniFile))
        .writeString(QLatin1String(kRatesSection), QStringLiteral("Rate2"), QStringLiteral(","));
    runExport([&](TPayrollSel& dialog) { click(dialog, "BitBtn1"); });
    EXPECT_EQ(messages.texts(),
              QStringList{"The payroll rate code of Quelm rate 2 holds a comma, carriage return "
                          "or line feed, which would split its export record"});
    EXPECT_FALSE(QFile::exists(exportFile()));
    EXPECT_TRUE(calls().isEmpty());
}

// The dialog and the command line choose the period and the groups through one choice: driven
// the same way, they give the same dates and groups.
struct ChoiceRow {
    // Becomes the test's name suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    int year;
    const char* kind;    // the command line's name
    const char* button;  // the dialog's kind button
    const char* day;     // as the day list shows it; null for kinds without days
    // The day as a number for the command line's --day; for Fri it is 5.
    int cliDay;
    int period;
    const char* from;  // specified dates (DD/MM/YYYY); null to keep the period's
    const char* to;
};

// Adds to the base fixture a group of every kind, plus a second weekly group and a second
// monthly-on-date group.
class PeriodChoiceAgreementTest : public PayrollSelTest,
                                  public ::testing::WithParamInterface<ChoiceRow> {
protected:
    void SetUp() override {
        PayrollSelTest::SetUp();
        makeGroups({kHourly,
                    {3, "Early", PayPeriodKind::Weekly, 0, {2023, 4, 5}},
                    {2, "Fortnight", PayPeriodKind::BiWeekly, 0, {2023, 4, 7}},
                    {4, "Fifth", PayPeriodKind::MonthlyOnDate, 5, {2024, 1, 5}},
                    {6, "Twentieth", PayPeriodKind::MonthlyOnDate, 20, {2024, 1, 8}},
                    {7, "Fridays", PayPeriodKind::MonthlyLastDay, 5, {2023, 3, 25}},
                    {8, "Calendar", PayPeriodKind::CalendarMonthly, 0, {2023, 4, 1}},
                    {9, "Four", PayPeriodKind::FourWeekly, 0, {2023, 4, 3}}});
        // One employee in every group, each exported as six zero records.
        QList<QVariantList> employees;
        // One employee per group; the last value of each row is the group number.
        for (const int group : {1, 2, 3, 4, 6, 7, 8, 9}) {
            employees.append({group * 10, QString::number(1000 + group), group});
        }
        // In place of the fixture's employees, who are in groups 1 and 2 only.
        const QDir data(folder());
        // The fixture's employee and daily rate files are deleted so that the tables made below
        // take their place.
        for (const QString& file :
             data.entryList({QStringLiteral("emdetail*"), QStringLiteral("dlyrates*")})) {
            ASSERT_TRUE(QFile::remove(data.filePath(file)));
        }
        makeTable(QStringLiteral("emdetail"), employeeDetailTable(), employees);
        makeTable(QStringLiteral("dlyrates.db"), dailyRatesTable(), {});
        // Sets ZeroHrs to 1 in the rates ini file before either route runs, so both routes read
        // the same setting.
        profile::ProfileFile(QLatin1String(kRatesIniFile))
            .writeString(QLatin1String(kRatesSection), QStringLiteral("ZeroHrs"),
                         QStringLiteral("1"));
        setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
        // Both routes start from a saved period 2.
        setIniValue(QStringLiteral("PerNum"), QStringLiteral("2"));
    }
};

// What each route chose: ISO dates and the chosen groups' numbers in the order each route gave
// them.
struct Chosen {
    QString from;
    QString to;
    QList<int> groups;
};

TEST_P(PeriodChoiceAgreementTest, TheDialogAndTheCommandLineChooseAlike) {
    const ChoiceRow& row = GetParam();
    Chosen inDialog;
    runExport([&](TPayrollSel& dialog) {
        // The year comes first, since the kind's days and the period's dates follow from the year.
        control<QSpinBox>(dialog, "YearEdit")->setValue(row.year);
        click(dialog, row.button);
        if (row.day != nullptr) {
            auto* days = control<QComboBox>(dialog, "MDayCBox");
            days->setCurrentIndex(days->findText(QLatin1String(row.day)));
            // The day-change handler is called by hand after the index is set.
            dialog.MDayCBoxChange();
        }
        typePeriod(dialog, row.period);
        if (row.from != nullptr) {
            click(dialog, "SpecDatesCBox");
            control<QLineEdit>(dialog, "FromDateEdit")->setText(QLatin1String(row.from));
            control<QLineEdit>(dialog, "ToDateEdit")->setText(QLatin1String(row.to));
        }
        // The dialog shows dd/MM/yyyy and the command line prints ISO dates, so the dialog's text
        // is converted before the two are compared.
        const auto iso = [&](const char* name) {
            return QDate::fromString(text(dialog, name), QStringLiteral("dd/MM/yyyy"))
                .toString(Qt::ISODate);
        };
        inDialog.from = iso("FromDateEdit");
        inDialog.to = iso("ToDateEdit");
        for (const TGroup* group : dialog.CollectGroups()) {
            inDialog.groups.append(group->GroupNo);
        }
        // Cancelling is enough here, because the choice is read before OK.
        click(dialog, "BitBtn2");
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();

    // --no-link keeps the program away from any link library, and --json makes it print its choice
    // as a JSON object.
    QStringList arguments{
        QStringLiteral("export"),    QStringLiteral("--data"),   folder(),
        QStringLiteral("--no-link"), QStringLiteral("--json"),   QStringLiteral("--year"),
        QString::number(row.year),   QStringLiteral("--kind"),   QLatin1String(row.kind),
        QStringLiteral("--period"),  QString::number(row.period)};
    // --day is passed only for the monthly kinds, and --from and --to only when specified dates
    // are given.
    if (row.day != nullptr) {
        arguments << QStringLiteral("--day") << QString::number(row.cliDay);
    }
    if (row.from != nullptr) {
        arguments << QStringLiteral("--from") << QLatin1String(row.from) << QStringLiteral("--to")
                  << QLatin1String(row.to);
    }
    // Exit code 0 is required first; the printed object's from, to and groups fields are then
    // read.
    const quelm::testing::ProgramRun result = quelm::testing::runQuelmPayroll(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject printed = QJsonDocument::fromJson(result.out.toUtf8()).object();
    Chosen onCommandLine{printed.value(QStringLiteral("from")).toString(),
                         printed.value(QStringLiteral("to")).toString(),
                         {}};
    for (const auto& group : printed.value(QStringLiteral("groups")).toArray()) {
        onCommandLine.groups.append(group.toInt());
    }

    // Without these checks, two routes that both chose no groups, or an inverted date range, would
    // still pass as agreeing.
    EXPECT_FALSE(inDialog.groups.isEmpty());
    EXPECT_LE(inDialog.from, inDialog.to);
    EXPECT_EQ(onCommandLine.from, inDialog.from);
    EXPECT_EQ(onCommandLine.to, inDialog.to);
    EXPECT_EQ(onCommandLine.groups, inDialog.groups);
}

// Periods 27, 13 and -1 lie outside their kinds' ranges, so both routes must wrap them the same
// way. The last row replaces the period's own dates with typed ones.
INSTANTIATE_TEST_SUITE_P(
    Rows, PeriodChoiceAgreementTest,
    ::testing::Values(
        ChoiceRow{"Weekly", 2024, "weekly", "WeekRBtn", nullptr, 0, 2, nullptr, nullptr},
        ChoiceRow{"WeeklyLastOfTheYear", 2023, "weekly", "WeekRBtn", nullptr, 0, 0, nullptr,
                  nullptr},
        ChoiceRow{"BiWeeklyWraps", 2024, "biweekly", "BiWeekRBtn", nullptr, 0, 27, nullptr,
                  nullptr},
        ChoiceRow{"OnTheFifth", 2024, "monthly-date", "MonthRBtn", "5", 5, 12, nullptr, nullptr},
        ChoiceRow{"OnTheTwentieth", 2024, "monthly-date", "MonthRBtn", "20", 20, 3, nullptr,
                  nullptr},
        ChoiceRow{"LastFriday", 2023, "monthly-lastday", "MonthLRBtn", "Fri", 5, 1, nullptr,
                  nullptr},
        ChoiceRow{"CalendarWraps", 2024, "calendar", "CalMonRBtn", nullptr, 0, 13, nullptr,
                  nullptr},
        ChoiceRow{"FourWeeklyBelowOne", 2024, "four-weekly", "FourWeekRBtn", nullptr, 0, -1,
                  nullptr, nullptr},
        ChoiceRow{"SpecifiedDates", 2024, "monthly-date", "MonthRBtn", "20", 20, 4, "01/04/2024",
                  "07/04/2024"}),
    [](const ::testing::TestParamInfo<ChoiceRow>& row) { return row.param.name; });

}  // namespace
}  // namespace quelm::exporting
