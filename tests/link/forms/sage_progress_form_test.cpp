// The run window asks before it posts a stale file, as the terminal does: the warnings are shown
// to the clerk, never only kept in the journal.

#include "link/forms/sage_progress_form.h"
#include "link/pass_to_sage.h"
#include "link/posting_journal.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/support/company_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

namespace quelm::link {
namespace {

constexpr int kEmployees = 12;

// Hours of every employee in one file, one line each.
QByteArray fileOfHours(int hours) {
    QByteArray text;
    for (int i = 1; i <= kEmployees; ++i) {
        text += QByteArray::number(1000 + i) + ",1," + QByteArray::number(hours) + "\r\n";
    }
    return text;
}

// Twelve employees; an old file posted, a newer one over it, and the old one about to come again.
class StaleFileWindowTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        std::vector<payroll::EmployeeData> employees;
        for (int i = 1; i <= kEmployees; ++i) {
            employees.push_back(
                {i, QString::number(1000 + i), "F", "S", "I", {{101, 12.5, 12.5, 0}}});
        }
        quelm::testing::installCompanyWithSettings(employees, company(), registry_);
        oldFile_ = writeFile("OLDPAY.TXT", fileOfHours(7));
        // Written well before the runs below, whatever the clock's resolution.
        QFile old(oldFile_);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
        old.close();
        pass(oldFile_);
        pass(writeFile("NEWPAY.TXT", fileOfHours(9)));
        ASSERT_TRUE(messages_.shown().isEmpty()) << messages_.texts().join('\n').toStdString();
    }

    QString company() const { return path("payroll.mdb"); }

    RunOutcome pass(const QString& file) {
        TSageProgressFrm window(messages_);
        PassToSageRun run({messages_, window, payroll::storeConnectionFactory(), registry_});
        window.attach(run);
        return run.PassHoursToSage(file);
    }

    QList<double> hours() const {
        QList<double> result;
        for (const payroll::EmployeeData& employee :
             payroll::readCompanyStore(company()).employees) {
            result.append(employee.payments.front().hours);
        }
        return result;
    }

    Registry registry_{path("registry")};
    ScriptedMessageSeam messages_;
    QString oldFile_;
};

TEST_F(StaleFileWindowTest, TheClerkIsAskedWithTheWarningsBeforeAnythingIsPosted) {
    const struct {
        MessageButton answer;
        double hours;
        int runs;
    } cases[] = {{MessageButton::No, 9, 2}, {MessageButton::Yes, 7, 3}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.hours);
        messages_.clear();
        std::unique_ptr<PostingJournal> journal;
        messages_.onShow([&](const Message&) {
            // While the box is up nothing is posted yet and no run is recorded.
            EXPECT_EQ(hours(), QList<double>(kEmployees, 9));
            journal = PostingJournal::openIfPresent(company());
            EXPECT_EQ(journal->runs().size(), 2u);
            journal.reset();
        });
        messages_.answerNext(given.answer);
        const RunOutcome outcome = pass(oldFile_);
        messages_.onShow({});

        ASSERT_FALSE(messages_.shown().isEmpty());
        const ScriptedMessageSeam::Shown& box = messages_.shown().first();
        EXPECT_EQ(box.kind, MessageKind::Warning);
        EXPECT_EQ(box.buttons, MessageButton::Yes | MessageButton::No);
        const QStringList lines = box.text.split('\r');
        EXPECT_TRUE(lines.first().contains("was already posted to this company as run 1"))
            << lines.first().toStdString();
        EXPECT_TRUE(lines.at(1).startsWith(
            "Warning: line 1 would replace the 9 hours of payment line 101 of employee 1001 "
            "that run 2 set after this file was written"))
            << lines.at(1).toStdString();
        // One warning for the repeat and one a line: ten are shown, the rest counted.
        EXPECT_EQ(outcome.staleWarnings.size(), 1 + kEmployees);
        EXPECT_EQ(lines.at(10),
                  "... and 3 more warnings; quelm-payroll pass FILE --dry-run lists "
                  "them all");
        EXPECT_EQ(lines.mid(11), (QStringList{"",
                                              "Nothing has been posted yet. Post this file "
                                              "anyway?"}));

        EXPECT_EQ(hours(), QList<double>(kEmployees, given.hours));
        EXPECT_EQ(PostingJournal::openIfPresent(company())->runs().size(),
                  static_cast<std::size_t>(given.runs));
        EXPECT_EQ(outcome.declined, given.answer == MessageButton::No);
        const QStringList told = messages_.texts(MessageKind::Information);
        EXPECT_EQ(told, given.answer == MessageButton::No
                            ? QStringList{"Nothing posted: you answered No to posting this file."}
                            : QStringList{});
    }
}

}  // namespace
}  // namespace quelm::link
