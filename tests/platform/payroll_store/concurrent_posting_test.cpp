/*
 * Checks how the store behaves when several writers use one company file at once. The two poster
 * tests are skipped in normal runs. The fixture starts them as child processes of this same test
 * binary and passes the store path and share through environment variables. A stdin handshake
 * holds each poster until the parent has every poster connected. The parent then compares the
 * stored company with what the posters wrote, or kills a poster mid-run and checks that no
 * employee holds one new payment line beside a stale one. SameEmployeeTest uses two connections in
 * one process to show how a hold on one employee makes a second writer wait, fail or go on.
 */
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/lock_file.h"
#include "tests/platform/payroll_store/store_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quelm::payroll::testing {
namespace {

// Twenty employees split into ten even and ten odd indexes, one set for each poster.
constexpr int kEmployees = 20;
constexpr int kRounds = 15;
// Names of the environment variables through which startPoster hands the store path and share to a
// poster process.
constexpr char kPosterStore[] = "QUELM_TEST_POSTER_STORE";
constexpr char kPosterShare[] = "QUELM_TEST_POSTER_SHARE";

// The hours that poster `share` writes to employee `index` in `round`.
double hoursFor(int share, int index, int round) {
    // Example: share 1, index 3, round 14 gives 1000 + 30 + 14 = 1044, so the last round's value
    // shows in the store.
    return share * 1000 + index * 10 + round;
}

// Builds the company the fixture stores and the two-poster test expects back: one user and twenty
// employees with references 1 to 20 and works numbers 500 to 519, each with two payment lines.
CompanyData companyForPosters() {
    CompanyData company;
    company.users = {{QString::fromLatin1(kUser), QString::fromLatin1(kPassword)}};
    for (int index = 0; index < kEmployees; ++index) {
        company.employees.push_back({index + 1,
                                     QString::number(500 + index),
                                     QStringLiteral("F"),
                                     QStringLiteral("S"),
                                     QStringLiteral("I"),
                                     {{101, 10.0, 10.0, 0.0}, {102, 10.0, 10.0, 0.0}}});
    }
    return company;
}

std::shared_ptr<IEmployee> connectPoster() {
    // The poster runs as a separate process, so the store path reaches it only through the
    // environment.
    const QString store = qEnvironmentVariable(kPosterStore);
    const std::shared_ptr<IConnection> connection = storeConnectionFactory()();
    std::shared_ptr<IEmployee> cursor;
    // A refused login and a failed cursor request both yield null, which the poster tests turn
    // into a failed assertion before they report ready.
    if (failed(connection->ConnectToDatabase(store, QString::fromLatin1(kUser),
                                             QString::fromLatin1(kPassword))) ||
        failed(connection->GetEmployee(&cursor))) {
        return nullptr;
    }
    return cursor;
}

// Tells the test that started this process that it is connected, and waits for its word.
bool readyAndWaitForGo() {
    // The parent looks for this exact line on stdout, and stdout to a pipe is buffered, so without
    // the flush the parent would wait out its timeout.
    std::printf("ready\n");
    std::fflush(stdout);
    // Blocks until the parent writes go; if the parent closes stdin without writing, getchar
    // returns EOF and the poster fails instead of posting.
    return std::getchar() != EOF;
}

// Writes `hours` to both payment lines of employee `index` and stores them.
void postPair(IEmployee& cursor, int index, double hours) {
    std::shared_ptr<IEmployeePayment> payments;
    // ASSERT in a void helper only returns from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    ASSERT_EQ(cursor.MoveTo(index), kOk);
    ASSERT_EQ(cursor.GetPayment(&payments), kOk);
    ASSERT_EQ(payments->put_Hours(0, hours), kOk);
    // MoveNext steps to the second payment line, so both lines get the same hours.
    ASSERT_EQ(payments->MoveNext(), kOk);
    ASSERT_EQ(payments->put_Hours(0, hours), kOk);
    // Update stores both lines together; the killed-poster test relies on that to find no employee
    // with unequal lines.
    ASSERT_EQ(cursor.Update(), kOk);
}

// Run by the tests below in processes of their own.
// Posts every round to the employees of its share (even or odd indexes).
TEST(PosterProcess, DISABLED_PostsToItsShareOfEmployees) {
    // Share 0 posts to indexes 0, 2, ... 18 and share 1 to indexes 1, 3, ... 19, so the two
    // posters never touch the same employee.
    const int share = qEnvironmentVariableIntValue(kPosterShare);
    const std::shared_ptr<IEmployee> cursor = connectPoster();
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(readyAndWaitForGo());
    for (int round = 0; round < kRounds; ++round) {
        for (int index = share; index < kEmployees; index += 2) {
            ASSERT_NO_FATAL_FAILURE(postPair(*cursor, index, hoursFor(share, index, round)));
        }
    }
}

// Posts round after round to every employee until it is killed.
TEST(PosterProcess, DISABLED_PostsUntilKilled) {
    const std::shared_ptr<IEmployee> cursor = connectPoster();
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(readyAndWaitForGo());
    // Rounds start at 1 so every posted value is non-zero, which is what the killing test watches
    // for; the loop has no end, so only the kill stops it.
    for (int round = 1;; ++round) {
        for (int index = 0; index < kEmployees; ++index) {
            ASSERT_NO_FATAL_FAILURE(postPair(*cursor, index, round));
        }
    }
}

// Before each test, stores companyForPosters as a fresh shared.mdb in the temporary folder.
class ConcurrentPostingTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        createCompanyStore(store(), companyForPosters(), false,
                           quelm::testing::kTestHashIterations);
    }

    QString store() const { return path(QStringLiteral("shared.mdb")); }

    // Starts the poster `test` for `share` and waits until it is connected.
    void startPoster(QProcess& poster, const char* test, int share) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kPosterStore), store());
        environment.insert(QLatin1String(kPosterShare), QString::number(share));
        poster.setProcessEnvironment(environment);
        // Reruns this binary with only the named disabled test enabled, which makes the child a
        // poster.
        poster.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=PosterProcess.") + QLatin1String(test)});
        QByteArray output;
        // The ready line can arrive in pieces after gtest's own header lines, so output is
        // gathered until it shows; the loop also ends after 60 seconds without output.
        while (!output.contains("ready\n") && poster.waitForReadyRead(60000)) {
            output += poster.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
    }

    // Closing the write channel after go leaves nothing more for the poster to read on stdin.
    static void go(QProcess& poster) {
        poster.write("go\n");
        poster.waitForBytesWritten();
        poster.closeWriteChannel();
    }
};

TEST_F(ConcurrentPostingTest, TwoProgramsPostingToDifferentEmployeesBothSucceed) {
    QProcess posters[2];
    for (int share = 0; share < 2; ++share) {
        ASSERT_NO_FATAL_FAILURE(
            startPoster(posters[share], "DISABLED_PostsToItsShareOfEmployees", share));
    }
    // Both are connected before either posts, so their posting overlaps.
    for (QProcess& poster : posters) {
        go(poster);
    }
    for (QProcess& poster : posters) {
        // A non-zero exit code means the poster's own assertions failed; its output is printed to
        // show which.
        ASSERT_TRUE(poster.waitForFinished(120000));
        EXPECT_EQ(poster.exitCode(), 0) << poster.readAll().toStdString();
    }

    CompanyData expected = companyForPosters();
    // The store keeps no password to read back, so the expected user has none.
    expected.users[0].password.clear();
    for (int index = 0; index < kEmployees; ++index) {
        for (PaymentLineData& line : expected.employees[index].payments) {
            // Each employee ends with its poster's last round: for index 5, owned by share 1, that
            // is hoursFor(1, 5, 14) = 1000 + 50 + 14 = 1064.
            line.hours = hoursFor(index % 2, index, kRounds - 1);
        }
    }
    EXPECT_EQ(readCompanyStore(store()), expected);
}

TEST_F(ConcurrentPostingTest, AProgramKilledWhilePostingLeavesNoEmployeeHalfStored) {
    QProcess poster;
    ASSERT_NO_FATAL_FAILURE(startPoster(poster, "DISABLED_PostsUntilKilled", 0));
    go(poster);
    // Killed in the middle of posting, once its first employees are stored.
    const auto posted = [&] { return readCompanyStore(store()).employees[0].payments[0].hours; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 20 ms for up to 30 seconds; if nothing was posted by then, the assertion after
    // the kill fails.
    while (posted() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    poster.kill();
    ASSERT_TRUE(poster.waitForFinished(60000));
    ASSERT_GT(posted(), 0) << poster.readAll().toStdString();

    // The kill can come at any point, so employees may hold different rounds; only the two lines
    // of each employee must agree.
    for (const EmployeeData& employee : readCompanyStore(store()).employees) {
        SCOPED_TRACE(employee.reference);
        EXPECT_EQ(employee.payments[0].hours, employee.payments[1].hours);
    }
}

// Two independent connections to the StoreTest sample company, each with its own employee cursor.
class SameEmployeeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        first_ = connect();
        second_ = connect();
        firstCursor_ = cursorOf(*first_);
        secondCursor_ = cursorOf(*second_);
    }

    std::shared_ptr<IConnection> first_, second_;
    std::shared_ptr<IEmployee> firstCursor_, secondCursor_;
};

TEST_F(SameEmployeeTest, TheLaterWriterWaitsThenFails) {
    // Writing through the first cursor holds the employee at index 1 until that cursor updates or
    // leaves it.
    ASSERT_EQ(paymentsAt(*firstCursor_, 1)->put_Hours(0, 1.0), kOk);

    const std::shared_ptr<IEmployeePayment> later = paymentsAt(*secondCursor_, 1);
    const auto started = std::chrono::steady_clock::now();
    // The second writer waits at least LockFile::kWait before it gives up with kLockViolation; the
    // message names the employee by reference 2 and works number 101.
    EXPECT_EQ(later->put_Hours(0, 2.0), kLockViolation);
    EXPECT_GE(std::chrono::steady_clock::now() - started, LockFile::kWait);
    EXPECT_EQ(lastError(*second_),
              QStringLiteral("%1: Employee 2 (works number 101) is being changed by another user")
                  .arg(static_cast<std::int32_t>(kLockViolation)));

    // Other employees are free meanwhile, and the first writer's work is stored.
    ASSERT_EQ(paymentsAt(*secondCursor_, 3)->put_Hours(0, 3.0), kOk);
    EXPECT_EQ(secondCursor_->Update(), kOk);
    EXPECT_EQ(firstCursor_->Update(), kOk);
    CompanyData expected = sampleAsStored();
    // Only the first writer's 1.0 for index 1 and the second's 3.0 for index 3 differ from the
    // sample.
    expected.employees[1].payments[0].hours = 1.0;
    expected.employees[3].payments[0].hours = 3.0;
    EXPECT_EQ(stored(), expected);
}

TEST_F(SameEmployeeTest, TheLaterWriterGoesOnWhenTheFirstFinishesInTime) {
    ASSERT_EQ(paymentsAt(*firstCursor_, 1)->put_Hours(0, 1.0), kOk);

    const std::shared_ptr<IEmployeePayment> later = paymentsAt(*secondCursor_, 1);
    std::atomic<bool> waiting = false;
    Status laterStatus = kUnspecifiedError;
    // The later write blocks inside put_Hours while the first cursor holds the employee.
    std::thread laterWriter([&] {
        waiting = true;
        laterStatus = later->put_Hours(0, 2.0);
    });
    // The flag only shows the thread has started; the quarter-wait sleep gives put_Hours time to
    // begin waiting before the first writer releases, well within kWait.
    while (!waiting) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(LockFile::kWait / 4);
    const Status firstStatus = firstCursor_->Update();
    laterWriter.join();

    EXPECT_EQ(firstStatus, kOk);
    EXPECT_EQ(laterStatus, kOk);
    EXPECT_EQ(secondCursor_->Update(), kOk);
    CompanyData expected = sampleAsStored();
    // The later writer stores last, so its 2.0 is what remains.
    expected.employees[1].payments[0].hours = 2.0;
    EXPECT_EQ(stored(), expected);
}

TEST_F(SameEmployeeTest, LeavingTheEmployeeFreesIt) {
    ASSERT_EQ(paymentsAt(*firstCursor_, 1)->put_Hours(0, 1.0), kOk);
    // Moving the first cursor away releases employee 1 without an Update, so the second writer
    // gets it at once.
    ASSERT_EQ(firstCursor_->MoveTo(0), kOk);
    EXPECT_EQ(paymentsAt(*secondCursor_, 1)->put_Hours(0, 2.0), kOk);
}

}  // namespace
}  // namespace quelm::payroll::testing
