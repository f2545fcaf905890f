/*
 * Tests the StoreFaults switch, which makes a named store operation fail on demand, and how the
 * link's failure text follows from such a fault. The fixture connects through a connection factory
 * given the shared faults_ object. It keeps a cursor, the payment lines of employee 0 and an
 * ILastError from that connection. A fault is set by operation name with a status, an optional
 * description, a number of calls to let through first and a number of calls to fail. The tests
 * check the status returned, the text failureText gives for it, and that the operation works again
 * once the fault is spent.
 */
#include "common/error.h"
#include "link/payroll_objects/t_connection.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/store_faults.h"
#include "tests/platform/payroll_store/store_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quelm::payroll::testing {
namespace {

class FaultSwitchTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Passing faults_ to the factory ties this connection, and the objects obtained from it,
        // to the switch the tests set.
        connection_ = connect(storeConnectionFactory(faults_));
        cursor_ = cursorOf(*connection_);
        payments_ = paymentsAt(*cursor_, 0);
        // The ILastError is taken before any fault is set, so the get_Code and get_Text rows have
        // an object to call.
        ASSERT_EQ(connection_->GetLastError(&lastError_), kOk);
    }

    std::shared_ptr<StoreFaults> faults_ = std::make_shared<StoreFaults>();
    std::shared_ptr<IConnection> connection_;
    std::shared_ptr<IEmployee> cursor_;
    std::shared_ptr<IEmployeePayment> payments_;
    std::shared_ptr<ILastError> lastError_;
};

TEST_F(FaultSwitchTest, EveryOperationCanBeMadeToFailOnceWithOrWithoutADescription) {
    // Connecting and disconnecting happen on a second connection, so that the objects of the
    // first stay usable for the rows after them.
    const std::shared_ptr<IConnection> spare = connect(storeConnectionFactory(faults_));
    std::int32_t number = 0;
    double amount = 0;
    QString text;
    std::shared_ptr<ICompany> company;
    std::shared_ptr<IEmployee> cursor;
    std::shared_ptr<IEmployeePayment> payments;
    std::shared_ptr<ILastError> lastError;
    const struct {
        const char* operation;
        IConnection* connection;
        std::function<Status()> call;
    } rows[] = {
        // In an order in which the calls that succeed leave the later rows something to do.
        {"IConnection.Disconnect", spare.get(), [&] { return spare->Disconnect(); }},
        {"IConnection.ConnectToDatabase", spare.get(),
         [&] {
             return spare->ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                             QString::fromLatin1(kPassword));
         }},
        {"IConnection.GetCompany", connection_.get(),
         [&] { return connection_->GetCompany(&company); }},
        {"IConnection.GetEmployee", connection_.get(),
         [&] { return connection_->GetEmployee(&cursor); }},
        {"IConnection.GetLastError", connection_.get(),
         [&] { return connection_->GetLastError(&lastError); }},
        {"ILastError.get_Code", connection_.get(), [&] { return lastError_->get_Code(&number); }},
        {"ILastError.get_Text", connection_.get(), [&] { return lastError_->get_Text(&text); }},
        {"IEmployeePayment.MoveFirst", connection_.get(), [&] { return payments_->MoveFirst(); }},
        {"IEmployeePayment.MoveNext", connection_.get(), [&] { return payments_->MoveNext(); }},
        {"IEmployeePayment.MoveTo", connection_.get(), [&] { return payments_->MoveTo(0); }},
        {"IEmployeePayment.get_Count", connection_.get(),
         [&] { return payments_->get_Count(&number); }},
        {"IEmployeePayment.get_Reference", connection_.get(),
         [&] { return payments_->get_Reference(&number); }},
        {"IEmployeePayment.put_Hours", connection_.get(),
         [&] { return payments_->put_Hours(0, 99.0); }},
        {"IEmployeePayment.put_Rate", connection_.get(),
         [&] { return payments_->put_Rate(0, 99.0); }},
        {"IEmployeePayment.get_DefaultRate", connection_.get(),
         [&] { return payments_->get_DefaultRate(0, &amount); }},
        {"IEmployeePayment.get_Hours", connection_.get(),
         [&] { return payments_->get_Hours(0, &amount); }},
        {"IEmployeePayment.get_Rate", connection_.get(),
         [&] { return payments_->get_Rate(0, &amount); }},
        {"IEmployee.Update", connection_.get(), [&] { return cursor_->Update(); }},
        {"IEmployee.get_Index", connection_.get(), [&] { return cursor_->get_Index(&number); }},
        {"IEmployee.get_Count", connection_.get(), [&] { return cursor_->get_Count(&number); }},
        {"IEmployee.get_Reference", connection_.get(),
         [&] { return cursor_->get_Reference(&number); }},
        {"IEmployee.get_Forename", connection_.get(), [&] { return cursor_->get_Forename(&text); }},
        {"IEmployee.get_Surname", connection_.get(), [&] { return cursor_->get_Surname(&text); }},
        {"IEmployee.get_Initials", connection_.get(), [&] { return cursor_->get_Initials(&text); }},
        {"IEmployee.get_WorksNumber", connection_.get(),
         [&] { return cursor_->get_WorksNumber(&text); }},
        {"IEmployee.GetPayment", connection_.get(), [&] { return cursor_->GetPayment(&payments); }},
        {"IEmployee.MoveFirst", connection_.get(), [&] { return cursor_->MoveFirst(); }},
        {"IEmployee.MoveNext", connection_.get(), [&] { return cursor_->MoveNext(); }},
        {"IEmployee.MoveTo", connection_.get(), [&] { return cursor_->MoveTo(0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.operation);
        const QString name = QLatin1String(row.operation);
        // Lets no call through and fails one; row.call() uses up that failure, so failureText's
        // own read of the last error goes through and finds the description.
        faults_->set(name, {kLockViolation, name + QStringLiteral(" broke"), 0, 1});
        EXPECT_EQ(row.call(), kLockViolation);
        EXPECT_EQ(failureText(*row.connection, kLockViolation), name + QStringLiteral(" broke"));
        EXPECT_EQ(row.call(), kOk) << "the fault was set for one call only";

        // Without a description the link falls back to the system's text of the status.
        faults_->set(name, {kAccessDenied, QString(), 0, 1});
        EXPECT_EQ(row.call(), kAccessDenied);
        EXPECT_EQ(failureText(*row.connection, kAccessDenied), QStringLiteral("Access is denied"));
        // Removes the entry so the rows after this one run without a fault on this operation.
        faults_->clear(name);
    }
}

TEST_F(FaultSwitchTest, AFaultCanWaitForALaterCall) {
    // Two calls pass and the third fails: the Updates for indexes 0 and 1 store, and the one for
    // index 3 does not.
    faults_->set(QStringLiteral("IEmployee.Update"), {kUnspecifiedError, QString(), 2, 1});
    std::vector<Status> statuses;
    for (int index = 0; index < 4; ++index) {
        if (index == 2) {
            continue;  // no lines
        }
        ASSERT_EQ(paymentsAt(*cursor_, index)->put_Hours(0, 50.0 + index), kOk);
        statuses.push_back(cursor_->Update());
    }
    EXPECT_EQ(statuses, (std::vector<Status>{kOk, kOk, kUnspecifiedError}));
    // No description was given, so the text is the system text of kUnspecifiedError.
    EXPECT_EQ(failureText(*connection_, kUnspecifiedError), QStringLiteral("Unspecified error"));
    // Only 50.0 at index 0 and 51.0 at index 1 are stored; the 53.0 written for index 3 is not,
    // because its Update failed.
    CompanyData expected = sampleAsStored();
    expected.employees[0].payments[0].hours = 50.0;
    expected.employees[1].payments[0].hours = 51.0;
    EXPECT_EQ(stored(), expected);
}

TEST_F(FaultSwitchTest, AStatusWithoutDescriptionOrSystemTextIsShownByItsCode) {
    // With no description and no system text for the status, the text falls back to the status
    // code in hex.
    faults_->set(QStringLiteral("IEmployee.MoveTo"), {0x80041234, QString(), 0, 1});
    EXPECT_EQ(failureText(*connection_, cursor_->MoveTo(1)),
              QStringLiteral("Unknown error 0x80041234"));
}

TEST_F(FaultSwitchTest, WhenAskingForTheLastErrorFailsTooTheLinkGivesTheSystemText) {
    // get_Count fails with description x, but GetLastError fails as well, so the link cannot read
    // x and shows the system text of kInvalidArgument instead.
    faults_->set(QStringLiteral("IEmployee.get_Count"), {kInvalidArgument, QStringLiteral("x")});
    faults_->set(QStringLiteral("IConnection.GetLastError"), {kUnspecifiedError, QString()});
    std::int32_t count = 0;
    EXPECT_EQ(failureText(*connection_, cursor_->get_Count(&count)),
              QStringLiteral("The parameter is incorrect"));
}

}  // namespace
}  // namespace quelm::payroll::testing
