/*
 * Tests the payment lines an employee cursor hands out: walking them by position, reading hours
 * and rates per pay period, refusing bad periods and amounts, and going stale once the cursor
 * leaves their employee. Each test works on its own copy of the sample company from StoreTest.
 * SetUp opens one connection and takes its employee cursor, and paymentsAt moves that cursor and
 * fetches a fresh payments object. A failure is checked both by the returned Status and by the
 * connection's last error text, which failureOf cuts down to the message. Writes made through the
 * lines stay pending until the cursor's Update stores them.
 */
#include "platform/payroll_objects/status_codes.h"
#include "tests/platform/payroll_store/store_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quelm::payroll::testing {
namespace {

class PaymentLinesTest : public StoreTest {
protected:
    // The base SetUp must run first, because it copies the sample company into the test folder and
    // connect opens that copy.
    void SetUp() override {
        StoreTest::SetUp();
        connection_ = connect();
        cursor_ = cursorOf(*connection_);
    }

    // On failure the expectation prints the connection's last error, and the initial 0 comes back.
    std::int32_t reference(IEmployeePayment& payments) {
        std::int32_t reference = 0;
        EXPECT_EQ(payments.get_Reference(&reference), kOk) << lastError(*connection_).toStdString();
        return reference;
    }

    // Checks the status, then drops the code that lastError puts in front, so "<code>: There is no
    // pay period -1" gives "There is no pay period -1"; any later ": " in the text stays, since
    // section runs to the last field.
    QString failureOf(Status expected, Status status) {
        EXPECT_EQ(status, expected);
        return lastError(*connection_).section(QStringLiteral(": "), 1);
    }

    // Kept for the whole test so lastError reads the same connection that the cursor and its
    // payment lines belong to.
    std::shared_ptr<IConnection> connection_;
    std::shared_ptr<IEmployee> cursor_;
};

TEST_F(PaymentLinesTest, LinesStandInPositionOrder) {
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor_, 3);
    std::int32_t count = 0;
    ASSERT_EQ(payments->get_Count(&count), kOk);
    ASSERT_EQ(count, 3);

    // Reading starts at position 0, then count - 1 MoveNext calls reach the last line.
    ASSERT_EQ(payments->MoveFirst(), kOk);
    std::vector<std::int32_t> walked{reference(*payments)};
    for (int i = 1; i < count; ++i) {
        ASSERT_EQ(payments->MoveNext(), kOk);
        walked.push_back(reference(*payments));
    }
    EXPECT_EQ(walked, (std::vector<std::int32_t>{101, 103, 104}));
    // With three lines the positions are 0 to 2, so one more MoveNext asks for position 3.
    EXPECT_EQ(failureOf(kInvalidIndex, payments->MoveNext()),
              QStringLiteral("Employee 9 has no payment line at position 3"));
    EXPECT_EQ(reference(*payments), 104);  // stayed on the last

    ASSERT_EQ(payments->MoveTo(1), kOk);
    EXPECT_EQ(reference(*payments), 103);
    double rate = 0;
    ASSERT_EQ(payments->get_DefaultRate(0, &rate), kOk);
    EXPECT_EQ(rate, 20.0);
}

// Reads give what the line holds: stored, then the employee's pending writes over it, and for a
// period never written no hours at the default rate.
TEST_F(PaymentLinesTest, HoursAndRateReadWhatTheLineHolds) {
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor_, 0);
    ASSERT_EQ(payments->MoveTo(1), kOk);
    // Both outputs start at -1, so a read that reports kOk without writing them shows as a
    // mismatch rather than as a plausible zero.
    const auto held = [&](std::int32_t period) {
        double hours = -1;
        double rate = -1;
        EXPECT_EQ(payments->get_Hours(period, &hours), kOk);
        EXPECT_EQ(payments->get_Rate(period, &rate), kOk);
        return std::make_pair(hours, rate);
    };
    EXPECT_EQ(held(0), std::make_pair(1.5, 16.0));
    // Period 3 was never written, so it has no hours and uses this line's default rate of 15.0.
    EXPECT_EQ(held(3), std::make_pair(0.0, 15.0));
    ASSERT_EQ(payments->put_Hours(0, 7.25), kOk);
    EXPECT_EQ(held(0), std::make_pair(7.25, 16.0));
    ASSERT_EQ(payments->MoveTo(0), kOk);
    EXPECT_EQ(held(0), std::make_pair(0.0, 10.0));
    // Update stores the pending write. Leaving employee 0 and coming back makes the old payments
    // object stale, so a fresh one is fetched to read what was stored.
    ASSERT_EQ(cursor_->Update(), kOk);
    ASSERT_EQ(cursor_->MoveTo(1), kOk);
    ASSERT_EQ(cursor_->MoveTo(0), kOk);
    const std::shared_ptr<IEmployeePayment> again = paymentsAt(*cursor_, 0);
    ASSERT_EQ(again->MoveTo(1), kOk);
    double hours = 0;
    ASSERT_EQ(again->get_Hours(0, &hours), kOk);
    EXPECT_EQ(hours, 7.25);
    EXPECT_EQ(failureOf(kInvalidArgument, again->get_Hours(-1, &hours)),
              QStringLiteral("There is no pay period -1"));
}

TEST_F(PaymentLinesTest, MoveToAPositionTheEmployeeLacksFails) {
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor_, 1);
    // Employee 1 has a single line, so only position 0 exists: -1, 1 and 32767 all miss it, and
    // each failure leaves the current line on reference 101.
    for (const std::int32_t position : {-1, 1, 32767}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(failureOf(kInvalidIndex, payments->MoveTo(position)),
                  QStringLiteral("Employee 2 has no payment line at position %1").arg(position));
        EXPECT_EQ(reference(*payments), 101);
    }
}

TEST_F(PaymentLinesTest, AnEmployeeWithoutLinesHasNoCurrentLine) {
    // Employee 2 has no lines, so the count is 0 and every call that needs a current line fails
    // with kInvalidIndex, writes and default-rate reads included.
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor_, 2);
    std::int32_t count = -1, reference = 0;
    double rate = 0;
    EXPECT_EQ(payments->get_Count(&count), kOk);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(payments->MoveFirst(), kInvalidIndex);
    EXPECT_EQ(failureOf(kInvalidIndex, payments->get_Reference(&reference)),
              QStringLiteral("Employee 7 has no payment lines"));
    EXPECT_EQ(payments->put_Hours(0, 1.0), kInvalidIndex);
    EXPECT_EQ(payments->get_DefaultRate(0, &rate), kInvalidIndex);
}

TEST_F(PaymentLinesTest, BadPayPeriodsAndAmountsAreRefused) {
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor_, 0);
    double rate = 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::function<Status()> call;
        QString text;
    } cases[] = {
        {"hours, period -1", [&] { return payments->put_Hours(-1, 8.0); },
         QStringLiteral("There is no pay period -1")},
        {"rate, period -1", [&] { return payments->put_Rate(-1, 8.0); },
         QStringLiteral("There is no pay period -1")},
        {"default rate, period -1", [&] { return payments->get_DefaultRate(-1, &rate); },
         QStringLiteral("There is no pay period -1")},
        {"hours NaN", [&] { return payments->put_Hours(0, nan); },
         QStringLiteral("Hours must be a number")},
        {"rate infinite", [&] { return payments->put_Rate(0, -infinity); },
         QStringLiteral("Rate must be a number")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(failureOf(kInvalidArgument, test.call()), test.text);
    }
    // Update after the refused calls stores nothing, which shows that none of them left a pending
    // write.
    EXPECT_EQ(cursor_->Update(), kOk);
    EXPECT_EQ(stored(), sampleAsStored());
}

TEST_F(PaymentLinesTest, LinesServeOnlyTheirStayOnTheEmployee) {
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor_, 0);
    ASSERT_EQ(cursor_->MoveTo(0), kOk);  // staying put keeps them usable
    EXPECT_EQ(reference(*payments), 101);

    // Leaving the employee and returning to it starts a new stay; the object fetched before then
    // fails every call with kUnspecifiedError, writes included.
    ASSERT_EQ(cursor_->MoveTo(1), kOk);
    ASSERT_EQ(cursor_->MoveTo(0), kOk);
    std::int32_t count = 0;
    EXPECT_EQ(failureOf(kUnspecifiedError, payments->get_Count(&count)),
              QStringLiteral("These payment lines belong to an employee that the cursor has "
                             "since left"));
    EXPECT_EQ(payments->put_Hours(0, 8.0), kUnspecifiedError);
}

}  // namespace
}  // namespace quelm::payroll::testing
