/*
 * Tests the cursor's Update, which stores the hours and rate writes made through an employee's
 * payment lines. The cases show writes pending until Update, several lines stored in one Update,
 * and unstored writes dropped when the cursor leaves. They also show the store surviving close
 * with no write-ahead log left beside it, a failing Update storing nothing and freeing the
 * employee, and Update waiting out another SQLite connection's write lock. Expected contents come
 * from sampleWith on top of sampleAsStored.
 */
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/store_faults.h"
#include "tests/platform/payroll_store/store_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace quelm::payroll::testing {
namespace {

class UpdateTest : public StoreTest {
protected:
    // The sample with employee `index`'s line `line` holding these period 0 values.
    static CompanyData sampleWith(int index, int line, double hours, double rate) {
        CompanyData company = sampleAsStored();
        PaymentLineData& payment = company.employees[index].payments[line];
        payment.hours = hours;
        payment.rate = rate;
        return company;
    }
};

TEST_F(UpdateTest, WritesStayPendingUntilUpdateStoresThem) {
    const std::shared_ptr<IConnection> connection = connect();
    const std::shared_ptr<IEmployee> cursor = cursorOf(*connection);
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor, 3);
    ASSERT_EQ(payments->MoveTo(1), kOk);
    ASSERT_EQ(payments->put_Hours(0, 7.5), kOk);
    double defaultRate = 0;
    ASSERT_EQ(payments->get_DefaultRate(0, &defaultRate), kOk);
    // Writing the line's own default rate, 20.0, stores it as that line's rate.
    ASSERT_EQ(payments->put_Rate(0, defaultRate), kOk);
    EXPECT_EQ(stored(), sampleAsStored());

    ASSERT_EQ(cursor->Update(), kOk);
    EXPECT_EQ(stored(), sampleWith(3, 1, 7.5, 20.0));

    // A later write replaces the hours; nothing is added up, and the rate stays.
    ASSERT_EQ(payments->put_Hours(0, 2.25), kOk);
    ASSERT_EQ(cursor->Update(), kOk);
    EXPECT_EQ(stored(), sampleWith(3, 1, 2.25, 20.0));
}

TEST_F(UpdateTest, WritesToTwoLinesAreStoredTogether) {
    const std::shared_ptr<IConnection> connection = connect();
    const std::shared_ptr<IEmployee> cursor = cursorOf(*connection);
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor, 0);
    ASSERT_EQ(payments->put_Hours(0, 1.0), kOk);
    ASSERT_EQ(payments->MoveNext(), kOk);
    ASSERT_EQ(payments->put_Hours(0, 2.0), kOk);
    ASSERT_EQ(cursor->Update(), kOk);

    CompanyData expected = sampleWith(0, 0, 1.0, 10.0);
    expected.employees[0].payments[1].hours = 2.0;
    EXPECT_EQ(stored(), expected);
}

TEST_F(UpdateTest, LeavingTheEmployeeDropsWhatWasNotStored) {
    const std::shared_ptr<IConnection> connection = connect();
    const std::shared_ptr<IEmployee> cursor = cursorOf(*connection);
    ASSERT_EQ(paymentsAt(*cursor, 1)->put_Hours(0, 40.0), kOk);
    // Moving to employee 2 and back drops the 40.0 hours, so Update has nothing to store.
    ASSERT_EQ(cursor->MoveTo(2), kOk);
    ASSERT_EQ(cursor->MoveTo(1), kOk);
    ASSERT_EQ(cursor->Update(), kOk);
    EXPECT_EQ(stored(), sampleAsStored());
}

TEST_F(UpdateTest, WhatUpdateStoredSurvivesTheProgram) {
    {
        // The block releases the connection and the cursor before the file is checked.
        const std::shared_ptr<IConnection> connection = connect();
        const std::shared_ptr<IEmployee> cursor = cursorOf(*connection);
        ASSERT_EQ(paymentsAt(*cursor, 1)->put_Hours(0, 12.0), kOk);
        ASSERT_EQ(cursor->Update(), kOk);
        // Write-ahead log and all, the file alone must carry it once everything is closed.
    }
    ASSERT_FALSE(QFile::exists(storePath() + QStringLiteral("-wal")));
    // Only the hours were written, so 11.0 is the rate the line already had in the sample.
    EXPECT_EQ(stored(), sampleWith(1, 0, 12.0, 11.0));
}

TEST_F(UpdateTest, AFailingUpdateStoresNothingAndEndsTheEdit) {
    auto faults = std::make_shared<StoreFaults>();
    // With this fault the first Update fails with kDiskFull and the next one succeeds, as the
    // checks below expect.
    faults->set(QStringLiteral("IEmployee.Update"),
                {kDiskFull, QStringLiteral("the disk is full"), 0, 1});
    const std::shared_ptr<IConnection> connection = connect(storeConnectionFactory(faults));
    const std::shared_ptr<IEmployee> cursor = cursorOf(*connection);
    const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor, 0);
    ASSERT_EQ(payments->put_Hours(0, 5.0), kOk);
    ASSERT_EQ(payments->put_Rate(0, 99.0), kOk);
    ASSERT_EQ(payments->MoveNext(), kOk);
    ASSERT_EQ(payments->put_Hours(0, 6.0), kOk);

    EXPECT_EQ(cursor->Update(), kDiskFull);
    // The fault's text reaches the last error under kDiskFull's numeric code.
    EXPECT_EQ(lastError(*connection),
              QStringLiteral("%1: the disk is full").arg(static_cast<std::int32_t>(kDiskFull)));
    EXPECT_EQ(stored(), sampleAsStored());

    // The writes are gone with the edit, and the employee is free for others again.
    EXPECT_EQ(cursor->Update(), kOk);
    EXPECT_EQ(stored(), sampleAsStored());
    // A second connection can write employee 0, so the failed edit no longer holds it.
    const std::shared_ptr<IConnection> other = connect();
    const std::shared_ptr<IEmployee> otherCursor = cursorOf(*other);
    ASSERT_EQ(paymentsAt(*otherCursor, 0)->put_Hours(0, 3.0), kOk);
    EXPECT_EQ(otherCursor->Update(), kOk);
    EXPECT_EQ(stored(), sampleWith(0, 0, 3.0, 10.0));
}

TEST_F(UpdateTest, UpdateWaitsWhileAnotherProgramKeepsTheCompanyBusy) {
    const std::shared_ptr<IConnection> connection = connect();
    const std::shared_ptr<IEmployee> cursor = cursorOf(*connection);
    ASSERT_EQ(paymentsAt(*cursor, 1)->put_Hours(0, 8.0), kOk);

    // A raw SQLite connection opens the same file. BEGIN IMMEDIATE takes the write lock, and the
    // thread below releases it with ROLLBACK after 300 ms.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(storePath()).constData(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The other program lets go while the Update waits; the limit and its failure are tested
    // with a short limit beside the run scope.
    std::thread release([blocker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    const Status status = cursor->Update();
    // The thread is joined before the handle is closed, so the rollback never runs on a closed
    // connection. The status is checked only after both steps, so the lock is released even if
    // Update fails.
    release.join();
    sqlite3_close(blocker);
    EXPECT_EQ(status, kOk);
    CompanyData expected = sampleAsStored();
    expected.employees[1].payments[0].hours = 8.0;
    EXPECT_EQ(stored(), expected);
}

}  // namespace
}  // namespace quelm::payroll::testing
