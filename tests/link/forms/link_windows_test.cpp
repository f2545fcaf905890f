/*
 * Drives the link's two dialogs as a user would. The error-list window is filled with setErrors,
 * then shown or run modally with exec. Its Save button is pressed from a zero-delay timer, so the
 * click lands inside the dialog's own event loop. A ScriptedMessageSeam answers the file dialog
 * with a path in the test's temporary folder and records each request, so the tests can check the
 * dialog's settings and the bytes written. The about box is checked for its texts, size and OK
 * result.
 */
#include "common/windows1252.h"
#include "link/forms/about_box.h"
#include "link/forms/error_messages_form.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>

namespace quelm::link {
namespace {

// Numbers the lines from 1, so refusedLines(2) gives "Unable to Find Employee W1" then "Unable to
// Find Employee W2"; the tests compare against a fresh call, so the order matters.
QStringList refusedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines.append(QStringLiteral("Unable to Find Employee W%1").arg(i));
    }
    return lines;
}

// Each test gets its own temporary folder, through path, root and readFile, and a seam that
// scripts the answers to the form's dialogs.
class ErrorMessagesFormTest : public quelm::testing::TempFolderTest {
protected:
    ScriptedMessageSeam messages_;
};

TEST_F(ErrorMessagesFormTest, ShowsEveryLineInOrderWithAScrollBar) {
    TErrorMessagesFrm form(messages_);
    form.setErrors(refusedLines(300));
    form.show();
    auto* memo = form.findChild<QPlainTextEdit*>("ErrorListMem");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    // All 300 entries matching after a split on '\n' means the memo drops no line and holds no
    // trailing newline.
    EXPECT_EQ(memo->toPlainText().split('\n'), refusedLines(300));
    EXPECT_TRUE(memo->verticalScrollBar()->isVisible());
    EXPECT_EQ(form.windowTitle(), "Sage Errors");
    EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(),
              "The following errors have occured when passing hours to Sage");
}

TEST_F(ErrorMessagesFormTest, SavedFileReadsBackAsTheListAndTheWindowCloses) {
    const QStringList errors = {
        "Unable to Find Employee O'Neil",
        QString::fromUtf8("Rate 3 does not exists for Employee 12 - J M\u00fcller")};
    const QString target = path("saved.txt");
    messages_.answerNextFileDialog(target);
    TErrorMessagesFrm form(messages_);
    form.setErrors(errors);
    // The timer fires only once exec has started its event loop; a click made before exec would
    // find no running dialog to act on.
    QTimer::singleShot(0, &form, [&] {
        QTest::mouseClick(form.findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
    });
    // Saving closes the dialog with Rejected, not Accepted.
    EXPECT_EQ(form.exec(), QDialog::Rejected);

    ASSERT_EQ(messages_.fileDialogs().size(), 1);
    const FileDialogRequest& request = messages_.fileDialogs().first();
    EXPECT_EQ(request.fileName, "SageErrors");
    EXPECT_EQ(request.defaultExtension, "txt");
    EXPECT_EQ(request.filter, "TextFiles|*.txt");
    const QString saved = fromWindows1252(readFile(target));
    // Every line, the last one included, ends in CRLF, and the text is read back through
    // Windows-1252.
    EXPECT_EQ(saved, errors.join("\r\n") + "\r\n");
}

// Each case expects the file to hold the given lines unchanged, including leading, trailing and
// doubled spaces, a tab, and a no-break space as byte 0xA0; that literal is split after "\xa0"
// because a hex escape would otherwise take the digits 3 and 4 into it.
TEST_F(ErrorMessagesFormTest, SavesTheLinesItWasGivenByteForByte) {
    struct Case {
        QStringList errors;
        QByteArray saved;
    } cases[] = {
        // The memo shows a no-break space as a blank; the file keeps it.
        {{QString::fromUtf8("Unable to Find Employee 12\u00a034")},
         "Unable to Find Employee 12\xa0"
         "34\r\n"},
        {{"Unable to Find Employee ", "Unable to Find Employee  7 "},
         "Unable to Find Employee \r\nUnable to Find Employee  7 \r\n"},
        {{"Unable to Find Employee\t9"}, "Unable to Find Employee\t9\r\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.errors.join('|').toStdString());
        const QString target = path("saved.txt");
        // Removed each round so that a file left by the previous case cannot pass the check.
        QFile::remove(target);
        messages_.answerNextFileDialog(target);
        TErrorMessagesFrm form(messages_);
        form.setErrors(test.errors);
        QTimer::singleShot(0, &form, [&] {
            QTest::mouseClick(form.findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
        });
        form.exec();
        EXPECT_EQ(readFile(target), test.saved);
    }
}

// Unlike the saving tests, no file-dialog answer is scripted here; one dialog request is still
// recorded, and no .txt file appears in the folder.
TEST_F(ErrorMessagesFormTest, CancellingTheSaveDialogClosesWithoutWriting) {
    TErrorMessagesFrm form(messages_);
    form.setErrors(refusedLines(2));
    QTimer::singleShot(0, &form, [&] {
        QTest::mouseClick(form.findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(messages_.fileDialogs().size(), 1);
    EXPECT_TRUE(QDir(root()).entryList({"*.txt"}).isEmpty());
}

// The product name carries the payroll version; the version line the project's one version,
// which --version prints and the package carries.
TEST(AboutBoxTest, NamesTheLinkWithThePayrollVersionAndTheProductsVersion) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About Vantrel");
    EXPECT_EQ(box.findChild<QLabel*>("ProductName")->text(), "Vantrel V32");
    EXPECT_EQ(box.findChild<QLabel*>("Version")->text(), "Version " QUELM_PROJECT_VERSION);
    // The dialog is expected at exactly 338 by 164 pixels.
    EXPECT_EQ(box.size(), QSize(338, 164));
    QTimer::singleShot(0, &box, [&] {
        QTest::mouseClick(box.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

}  // namespace
}  // namespace quelm::link
