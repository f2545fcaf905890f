/*
 * Tests how the employee cursor moves through the sample company's four employees and how it
 * reports an empty company. The fixture connects once and keeps one cursor. index() and count()
 * read its position, and current() gives a one-line picture of the current employee to compare.
 * The tests walk with MoveFirst and MoveNext and return to a remembered index with MoveTo. They
 * also check that bad indexes and moves past the end fail with kInvalidIndex while the position
 * stays.
 */
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/company_store.h"
#include "tests/platform/payroll_store/store_fixture.h"

#include <gtest/gtest.h>

namespace quelm::payroll::testing {
namespace {

class EmployeeCursorTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        connection_ = connect();
        cursor_ = cursorOf(*connection_);
    }

    std::int32_t index() {
        // Starts at -2 so a getter that leaves its output unset cannot pass for a real index such
        // as -1 or 0.
        std::int32_t index = -2;
        EXPECT_EQ(cursor_->get_Index(&index), kOk);
        return index;
    }

    std::int32_t count() {
        std::int32_t count = -2;
        EXPECT_EQ(cursor_->get_Count(&count), kOk);
        return count;
    }

    // "reference works-number forename surname initials" of the current employee.
    QString current() {
        std::int32_t reference = 0;
        QString worksNumber, forename, surname, initials;
        EXPECT_EQ(cursor_->get_Reference(&reference), kOk);
        EXPECT_EQ(cursor_->get_WorksNumber(&worksNumber), kOk);
        EXPECT_EQ(cursor_->get_Forename(&forename), kOk);
        EXPECT_EQ(cursor_->get_Surname(&surname), kOk);
        EXPECT_EQ(cursor_->get_Initials(&initials), kOk);
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(reference)
            .arg(worksNumber, forename, surname, initials);
    }

    std::shared_ptr<IConnection> connection_;
    std::shared_ptr<IEmployee> cursor_;
};

TEST_F(EmployeeCursorTest, WalksEveryEmployeeInOrderUpToIndexCountMinusOne) {
    ASSERT_EQ(cursor_->MoveFirst(), kOk);
    QStringList walked{current()};
    // Stops after index Count - 1, the bound a caller uses; with four employees the walk covers
    // four entries and ends on index 3.
    while (index() < count() - 1) {
        ASSERT_EQ(cursor_->MoveNext(), kOk);
        walked << current();
    }
    // References 1, 2, 7 and 9 differ from the indexes, and works numbers are text, as AB12 shows.
    EXPECT_EQ(walked, QStringList({"1 100 Ann Lee A", "2 101 Ben Ode B", "7 AB12 Cat Ma C",
                                   "9 103 Dan Roe DR"}));
    EXPECT_EQ(index(), 3);
    EXPECT_EQ(count(), 4);

    // Past the last the cursor refuses and stays.
    EXPECT_EQ(cursor_->MoveNext(), kInvalidIndex);
    EXPECT_EQ(index(), 3);
    EXPECT_EQ(current(), QStringLiteral("9 103 Dan Roe DR"));
}

TEST_F(EmployeeCursorTest, MoveToARememberedIndexReturnsToThatEmployee) {
    ASSERT_EQ(cursor_->MoveNext(), kOk);
    const std::int32_t remembered = index();
    const QString employee = current();
    ASSERT_EQ(cursor_->MoveNext(), kOk);
    ASSERT_EQ(cursor_->MoveNext(), kOk);
    ASSERT_NE(current(), employee);

    ASSERT_EQ(cursor_->MoveTo(remembered), kOk);
    EXPECT_EQ(index(), remembered);
    EXPECT_EQ(current(), employee);
}

TEST_F(EmployeeCursorTest, MoveToABadIndexFailsAndStays) {
    ASSERT_EQ(cursor_->MoveTo(2), kOk);
    // -1 is before the first employee, 4 equals the count and so is one past the last, and 40000
    // is far beyond.
    for (const std::int32_t bad : {-1, 4, 40000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cursor_->MoveTo(bad), kInvalidIndex);
        EXPECT_EQ(lastError(*connection_), QStringLiteral("%1: No employee at index %2 of 4")
                                               .arg(static_cast<std::int32_t>(kInvalidIndex))
                                               .arg(bad));
        EXPECT_EQ(index(), 2);
    }
}

class EmptyCompanyTest : public StoreTest {};

TEST_F(EmptyCompanyTest, HasNoCurrentEmployee) {
    // Stores the sample company with every employee removed.
    CompanyData empty = sampleCompany();
    empty.employees.clear();
    createCompanyStore(storePath(), empty, true, quelm::testing::kTestHashIterations);
    const std::shared_ptr<IConnection> connection = connect();
    const std::shared_ptr<IEmployee> cursor = cursorOf(*connection);

    std::int32_t index = 0, count = -1, reference = 0;
    EXPECT_EQ(cursor->get_Count(&count), kOk);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cursor->get_Index(&index), kOk);
    EXPECT_EQ(index, -1);  // so "Index < Count - 1" never walks on
    // Moves and reads that need a current employee fail with kInvalidIndex, and GetPayment leaves
    // its output null.
    EXPECT_EQ(cursor->MoveFirst(), kInvalidIndex);
    EXPECT_EQ(cursor->get_Reference(&reference), kInvalidIndex);
    EXPECT_EQ(lastError(*connection), QStringLiteral("%1: The company has no employees")
                                          .arg(static_cast<std::int32_t>(kInvalidIndex)));
    std::shared_ptr<IEmployeePayment> payments;
    EXPECT_EQ(cursor->GetPayment(&payments), kInvalidIndex);
    EXPECT_EQ(payments, nullptr);
}

}  // namespace
}  // namespace quelm::payroll::testing
