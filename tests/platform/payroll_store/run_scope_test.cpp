/*
 * Tests the run scope that a store connection also offers. Between BeginRun and the run's end,
 * each employee's Update is stored for the run and readable through the run's own cursor, but
 * absent from the company file until the run ends. The fixture connects through
 * storeConnectionFactory with a StoreFaults object, which tests fill in later to make chosen
 * Updates fail; it then casts the connection to IRunScope and takes its cursor. Results are
 * compared through stored() with files built by withHours from the sample. Further tests cover
 * each way a run can end, a writer session waiting past its limit, and a second run waiting for
 * the first.
 */
#include "platform/payroll_objects/run_scope.h"
#include "platform/payroll_store/store_failure.h"
#include "platform/payroll_store/store_faults.h"
#include "platform/payroll_store/store_session.h"
#include "tests/platform/payroll_store/store_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

namespace quelm::payroll::testing {
namespace {

using namespace std::chrono_literals;

// A connection posting as a run: employees 0 and 1 get hours in their first payment line.
class RunScopeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        run = connect(storeConnectionFactory(faults));
        // scope points into the object that run holds, so it is usable only while run is held; the
        // ReleasedWithoutEnding case resets run and never touches scope again.
        scope = dynamic_cast<IRunScope*>(run.get());
        ASSERT_NE(scope, nullptr);
        cursor = cursorOf(*run);
    }

    // Puts the hours into period 0 of the employee's first line and returns Update's status, so a
    // test can expect a failure from it.
    Status post(std::int32_t index, double hours) {
        EXPECT_EQ(paymentsAt(*cursor, index)->put_Hours(0, hours), kOk);
        return cursor->Update();
    }

    // Hours and rate that payment line `line` of the employee at `index` holds for `period`.
    std::pair<double, double> held(std::int32_t index, std::int32_t line, std::int32_t period) {
        const std::shared_ptr<IEmployeePayment> payments = paymentsAt(*cursor, index);
        std::pair<double, double> value;
        EXPECT_EQ(payments->MoveTo(line), kOk);
        EXPECT_EQ(payments->get_Hours(period, &value.first), kOk);
        EXPECT_EQ(payments->get_Rate(period, &value.second), kOk);
        return value;
    }

    // Starts from the stored sample and sets the line-0 hours of each listed employee, leaving
    // rates untouched; {{0, 1.0}, {3, 4.0}} gives the sample with 1.0 hours for employee 0 and 4.0
    // for employee 3.
    static CompanyData withHours(const std::vector<std::pair<std::size_t, double>>& hours) {
        CompanyData company = sampleAsStored();
        for (const auto& [index, value] : hours) {
            company.employees[index].payments[0].hours = value;
        }
        return company;
    }

public:
    // Public so that the free RunEnd lambdas can reach the scope, the connection and the cursor.
    std::shared_ptr<StoreFaults> faults = std::make_shared<StoreFaults>();
    std::shared_ptr<IConnection> run;
    IRunScope* scope = nullptr;
    std::shared_ptr<IEmployee> cursor;
};

// One way to end a run: name becomes the test-name suffix, end ends the run on the fixture, and
// kept says whether both postings must be in the file afterwards.
struct RunEnd {
    const char* name;
    std::function<void(RunScopeTest&)> end;
    bool kept;
};

class RunEndTest : public RunScopeTest, public ::testing::WithParamInterface<RunEnd> {};

// Nothing of a run is seen before it ends; how it ends decides whether all of it is kept.
TEST_P(RunEndTest, PostingsBecomeDurableTogetherWhenTheRunEnds) {
    // The callback passed to BeginRun is the one it calls when it has to wait for another run, as
    // the last test shows; here it is empty.
    ASSERT_EQ(scope->BeginRun({}), kOk);
    ASSERT_EQ(post(0, 1.0), kOk);
    ASSERT_EQ(post(1, 2.0), kOk);
    // Both Updates succeeded, yet neither posting is in the file while the run is open.
    EXPECT_EQ(stored(), sampleAsStored());

    GetParam().end(*this);

    EXPECT_EQ(stored(), GetParam().kept ? withHours({{0, 1.0}, {1, 2.0}}) : sampleAsStored());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunEndTest,
    ::testing::Values(
        RunEnd{"EndRun", [](RunScopeTest& test) { EXPECT_EQ(test.scope->EndRun(), kOk); }, true},
        RunEnd{"Disconnect", [](RunScopeTest& test) { EXPECT_EQ(test.run->Disconnect(), kOk); },
               true},
        RunEnd{"AbortRun",
               [](RunScopeTest& test) {
                   // Aborting drops both postings and ends the run.
                   EXPECT_EQ(test.scope->AbortRun(), kOk);
                   EXPECT_EQ(test.scope->EndRun(), kOk);  // nothing left to end
               },
               false},
        RunEnd{"ReleasedWithoutEnding",
               [](RunScopeTest& test) {
                   // Dropping the cursor and the connection without EndRun or Disconnect leaves
                   // the file as it was.
                   test.cursor.reset();
                   test.run.reset();
               },
               false}),
    [](const ::testing::TestParamInfo<RunEnd>& caseInfo) { return caseInfo.param.name; });

TEST_F(RunScopeTest, AFailedUpdateInARunStoresNothingOfItsEmployeeAndKeepsTheOthers) {
    // With this fault the run's second Update fails, while the ones before and after it succeed,
    // as the posts below expect.
    faults->set("IEmployee.Update", StoreFault{kUnspecifiedError, "disk trouble", 1, 1});
    ASSERT_EQ(scope->BeginRun({}), kOk);
    EXPECT_EQ(post(0, 1.0), kOk);
    EXPECT_EQ(post(1, 2.0), kUnspecifiedError);
    // The run goes on after a failed Update, and employee 3 is still stored when the run ends.
    EXPECT_EQ(post(3, 4.0), kOk);
    ASSERT_EQ(scope->EndRun(), kOk);
    EXPECT_EQ(stored(), withHours({{0, 1.0}, {3, 4.0}}));
}

// A run reads what it stored itself, and nothing of an employee whose store failed.
TEST_F(RunScopeTest, ARunReadsItsOwnStoresAndNotTheFailedOnes) {
    faults->set("IEmployee.Update", StoreFault{kUnspecifiedError, "disk trouble", 1, 1});
    // Values read before the run starts, used as the baseline for the reads inside it.
    const std::pair<double, double> first = held(0, 0, 0);
    const std::pair<double, double> second = held(1, 0, 0);
    double defaultRate = 0;
    ASSERT_EQ(paymentsAt(*cursor, 3)->get_DefaultRate(1, &defaultRate), kOk);
    ASSERT_EQ(scope->BeginRun({}), kOk);
    EXPECT_EQ(held(0, 0, 0), first);

    EXPECT_EQ(post(0, 1.0), kOk);
    EXPECT_EQ(post(1, 2.0), kUnspecifiedError);
    // A period never written starts from the line's default rate.
    ASSERT_EQ(paymentsAt(*cursor, 3)->put_Hours(1, 4.0), kOk);
    ASSERT_EQ(cursor->Update(), kOk);

    // The run reads its own posting before the file has it, with the rate unchanged.
    EXPECT_EQ(held(0, 0, 0), std::make_pair(1.0, first.second));
    // The employee whose Update failed reads as it did before the run.
    EXPECT_EQ(held(1, 0, 0), second);
    // Period 1 was never written, so its rate is the line's default rate read earlier.
    EXPECT_EQ(held(3, 0, 1), std::make_pair(4.0, defaultRate));
    ASSERT_EQ(scope->EndRun(), kOk);
    EXPECT_EQ(held(3, 0, 1), std::make_pair(4.0, defaultRate));
}

TEST_F(RunScopeTest, AWriterWaitingPastTheLimitFailsAndSeesNothingOfTheRun) {
    ASSERT_EQ(scope->BeginRun({}), kOk);
    ASSERT_EQ(post(0, 1.0), kOk);

    // A separate session on the same file has to wait while the run holds the company. It gives up
    // after its 500 ms limit with kLockViolation, and the text shows the limit as 0.5 seconds.
    StoreSession writer(storePath());
    writer.setWriteWaitLimit(500ms);
    const std::int32_t reference = writer.employees()[3].reference;
    try {
        writer.storeValues(reference, {{0, 0, 9.0, std::nullopt}}, [] {});
        ADD_FAILURE() << "the writer did not wait for the run";
    } catch (const StoreFailure& failure) {
        EXPECT_EQ(failure.status(), kLockViolation);
        EXPECT_EQ(failure.text(),
                  "Another program kept the payroll company busy for more than 0.5 seconds;"
                  " nothing was stored");
    }
    // Neither the run's posting nor the writer's reached the file.
    EXPECT_EQ(stored(), sampleAsStored());

    // Once the run has ended the writer goes on, on top of it.
    ASSERT_EQ(scope->EndRun(), kOk);
    writer.storeValues(reference, {{0, 0, 9.0, std::nullopt}}, [] {});
    // The file now holds the run's posting for employee 0 and the writer's posting for employee 3.
    EXPECT_EQ(stored(), withHours({{0, 1.0}, {3, 9.0}}));
}

TEST_F(RunScopeTest, ASecondRunIsToldItWaitsAndStartsWhenTheFirstEnds) {
    ASSERT_EQ(scope->BeginRun({}), kOk);
    ASSERT_EQ(post(0, 1.0), kOk);

    std::shared_ptr<IConnection> second = connect();
    std::promise<void> told;
    // The second connection's BeginRun runs on its own thread because it blocks until the first
    // run ends.
    std::future<Status> begun = std::async(std::launch::async, [&] {
        auto* secondScope = dynamic_cast<IRunScope*>(second.get());
        return secondScope->BeginRun([&] { told.set_value(); });
    });
    // The callback fulfils told, so a ready future shows the second run was told it waits, and
    // begun not being ready shows BeginRun has not returned. The 30 s bound makes a callback that
    // never comes fail the test.
    ASSERT_EQ(told.get_future().wait_for(30s), std::future_status::ready);
    EXPECT_EQ(begun.wait_for(0s), std::future_status::timeout);

    ASSERT_EQ(scope->EndRun(), kOk);
    ASSERT_EQ(begun.get(), kOk);
    const std::shared_ptr<IEmployee> secondCursor = cursorOf(*second);
    ASSERT_EQ(paymentsAt(*secondCursor, 1)->put_Hours(0, 2.0), kOk);
    ASSERT_EQ(secondCursor->Update(), kOk);
    // The second run's Update is not in the file until Disconnect ends that run.
    EXPECT_EQ(stored(), withHours({{0, 1.0}}));
    ASSERT_EQ(second->Disconnect(), kOk);
    EXPECT_EQ(stored(), withHours({{0, 1.0}, {1, 2.0}}));
}

}  // namespace
}  // namespace quelm::payroll::testing
