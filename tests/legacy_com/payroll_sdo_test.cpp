/*
 * Tests PayrollSDO against a real company store set up by the StoreTest fixture, with the payroll
 * data-object classes wrapped by a CallLog that records each call, and a ScriptedMessageSeam that
 * captures message boxes instead of showing them. A StoreFaults object shared with the store makes
 * a named store operation fail on demand, which is how the failure paths are reached. Each test
 * checks up to four things: the SdoResult returned, the order of calls in the log, the texts
 * shown, and the company as stored afterwards. Most tests call connect() first, which also empties
 * the log so only the test's own calls are compared.
 */
#include "legacy_com/payroll_sdo.h"

#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/store_faults.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/legacy_com/recording_objects.h"
#include "tests/platform/payroll_store/store_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace quelm::legacy {
namespace {

using namespace Qt::StringLiterals;

using payroll::CompanyData;
using payroll::EmployeeData;
using payroll::StoreFault;
using payroll::testing::kPassword;
using payroll::testing::kUser;
using testing::CallLog;

}  // namespace

// Results print as their parts.
void PrintTo(const SdoResult& result, std::ostream* out) {
    *out << "{0x" << std::hex << result.status << std::dec << ", \"" << result.source.toStdString()
         << "\", \"" << result.description.toStdString() << "\"}";
}

namespace {

// Built once from the fixture's Latin-1 credentials; connect() asserts that these log in with ok
// and show no message.
const QString kUserName = QString::fromLatin1(kUser);
const QString kRightPassword = QString::fromLatin1(kPassword);

// The sample company (tests/platform/payroll_store): employees 100 Ann Lee (two lines: payments
// 101 and 102), 101 Ben Ode (one line), AB12 Cat Ma (none), 103 Dan Roe (three lines).
class PayrollSdoTest : public payroll::testing::StoreTest {
protected:
    // Every field starts at a sentinel ("(unset)" or -1), so a test can tell an output the SDO
    // never wrote from one it wrote; the defaulted == lets whole records compare at once.
    struct Employee {
        std::int16_t ref = -1;
        QString surname = QStringLiteral("(unset)");
        QString forname = QStringLiteral("(unset)");
        QString employeeNo = QStringLiteral("(unset)");
        std::int16_t index = -1;
        bool operator==(const Employee&) const = default;
    };

    // Clearing the log last matters: the calls made while logging in would otherwise be part of
    // every later log.calls() comparison.
    void connect(const QString& company) {
        ASSERT_EQ(sdo.ConnectToDB(company, kUserName, kRightPassword), SdoResult::ok());
        ASSERT_EQ(messages.texts(), QStringList());
        log.clear();
    }
    void connect() { connect(storePath()); }

    // The struct's fields go in as out parameters, so any the SDO leaves alone keep their
    // sentinels.
    SdoResult current(Employee& employee) {
        return sdo.GetCurrentEmployee(employee.ref, employee.surname, employee.forname,
                                      employee.employeeNo, employee.index);
    }
    // Uses EXPECT, not ASSERT, so a failing read is recorded and the possibly half-filled record
    // is still returned for comparison.
    Employee current() {
        Employee employee;
        EXPECT_EQ(current(employee), SdoResult::ok());
        return employee;
    }
    // moved starts true so that a NextEmployee that never wrote it would read as a move; the tests
    // expecting false therefore prove it was written.
    bool next() {
        bool moved = true;
        EXPECT_EQ(sdo.NextEmployee(moved), SdoResult::ok());
        return moved;
    }
    // A company of its own beside the sample, holding these employees.
    QString companyWith(const std::vector<EmployeeData>& employees) {
        // Only the employees are replaced; the rest of the sample company is kept, and the file
        // goes beside the sample so the sample store is left as it was.
        CompanyData company = payroll::testing::sampleCompany();
        company.employees = employees;
        const QString file = path(QStringLiteral("other.mdb"));
        payroll::createCompanyStore(file, company);
        return file;
    }
    // Arms the fault for the named operation and returns what the SDO should pass through for it:
    // that status, an empty source and the same text.
    SdoResult storeFailure(const char* operation, payroll::Status status, const char* text) {
        faults->set(QLatin1String(operation), StoreFault{status, QLatin1String(text), 0, -1});
        return {status, {}, QLatin1String(text)};
    }
    // Payment line `line` of employee `employee` as stored now.
    payroll::PaymentLineData storedLine(std::size_t employee, std::size_t line) const {
        // at() throws std::out_of_range on a bad employee or line index, so a wrong index fails
        // the test instead of reading past the data.
        return stored().employees.at(employee).payments.at(line);
    }

    // Members are built in declaration order and each needs the one before: the store shares
    // faults, the log takes the store's connection and last-error factories plus its failure text,
    // and sdo takes the wrapped classes from the log.
    std::shared_ptr<payroll::StoreFaults> faults = std::make_shared<payroll::StoreFaults>();
    payroll::StoreComponent store{faults};
    CallLog log{{store.connectionFactory(), store.lastErrorFactory(),
                 [this] { return store.latestFailureText(); }}};
    ScriptedMessageSeam messages;
    PayrollSDO sdo{log.classes(), messages};
};

// Before any connection Company and Employee still return ok but hand back null; ConnectToDB then
// creates one Connection and asks it for the company and the employee cursor in that order.
TEST_F(PayrollSdoTest, ConnectingFillsCompanyAndEmployeeThroughOneNewConnection) {
    std::shared_ptr<payroll::ICompany> company;
    std::shared_ptr<payroll::IEmployee> employee;
    EXPECT_EQ(sdo.Company(company), SdoResult::ok());
    EXPECT_EQ(sdo.Employee(employee), SdoResult::ok());
    EXPECT_EQ(company, nullptr);
    EXPECT_EQ(employee, nullptr);

    EXPECT_EQ(sdo.ConnectToDB(storePath(), kUserName, kRightPassword), SdoResult::ok());
    EXPECT_EQ(log.calls(),
              QStringList({u"new Connection"_s, u"IConnection.ConnectToDatabase"_s,
                           u"IConnection.GetCompany"_s, u"IConnection.GetEmployee"_s}));
    EXPECT_TRUE(messages.texts().isEmpty());
    sdo.Company(company);
    sdo.Employee(employee);
    EXPECT_NE(company, nullptr);
    EXPECT_NE(employee, nullptr);

    // Connecting again uses the same connection and replaces the cursor.
    log.clear();
    EXPECT_EQ(sdo.ConnectToDB(storePath(), kUserName, kRightPassword), SdoResult::ok());
    EXPECT_FALSE(log.calls().contains(u"new Connection"_s));
    std::shared_ptr<payroll::IEmployee> again;
    sdo.Employee(again);
    EXPECT_NE(again, employee);
}

// A refused login is not a failed call: ConnectToDB returns ok and reports only through one plain
// OK box, whose number and text come from a new LastError object read after the failed
// ConnectToDatabase.
TEST_F(PayrollSdoTest, AWrongPasswordShowsThePayrollErrorAndLeavesCompanyAndEmployeeEmpty) {
    EXPECT_EQ(sdo.ConnectToDB(storePath(), kUserName, QStringLiteral("wrong")), SdoResult::ok());
    ASSERT_EQ(messages.shown().size(), 1);
    const ScriptedMessageSeam::Shown& box = messages.shown().front();
    EXPECT_EQ(box.kind, MessageKind::Plain);
    EXPECT_EQ(box.buttons, MessageButtons(MessageButton::Ok));
    // 0x8004006A read as the signed number it is.
    EXPECT_EQ(box.text,
              u"Payroll SDO generated the following error: -2147221398 "_s
              u"Invalid clipboard format"_s);
    EXPECT_EQ(log.calls(),
              QStringList({u"new Connection"_s, u"IConnection.ConnectToDatabase"_s,
                           u"new LastError"_s, u"ILastError.Value"_s, u"ILastError.Text"_s}));
    std::shared_ptr<payroll::ICompany> company;
    std::shared_ptr<payroll::IEmployee> employee;
    sdo.Company(company);
    sdo.Employee(employee);
    EXPECT_EQ(company, nullptr);
    EXPECT_EQ(employee, nullptr);
}

// GetEmployee fails after GetCompany succeeded, so the company stays set while the employee stays
// null; the box shows the status as a signed number followed by the fault's own text.
TEST_F(PayrollSdoTest, AFailureAfterTheCompanyKeepsTheCompanyAndShowsTheStoresText) {
    storeFailure("IConnection.GetEmployee", payroll::kUnspecifiedError, "Employees are locked");
    EXPECT_EQ(sdo.ConnectToDB(storePath(), kUserName, kRightPassword), SdoResult::ok());
    EXPECT_EQ(messages.texts(), QStringList{u"Payroll SDO generated the following error: "_s
                                            u"-2147467259 Employees are locked"_s});
    std::shared_ptr<payroll::ICompany> company;
    std::shared_ptr<payroll::IEmployee> employee;
    sdo.Company(company);
    sdo.Employee(employee);
    EXPECT_NE(company, nullptr);
    EXPECT_EQ(employee, nullptr);
}

// With the LastError text itself failing, that failure is returned and nothing is shown, unlike
// the wrong-password case where ok comes back with a box.
TEST_F(PayrollSdoTest, OnlyAFailureToDescribeTheFailureReachesTheCaller) {
    const SdoResult textFailure =
        storeFailure("ILastError.get_Text", payroll::kUnspecifiedError, "No text today");
    EXPECT_EQ(sdo.ConnectToDB(storePath(), kUserName, QStringLiteral("wrong")), textFailure);
    EXPECT_TRUE(messages.texts().isEmpty());
}

// DisconnectDB creates a Connection even when none exists, so that Disconnect can be called on it
// before it is released.
TEST_F(PayrollSdoTest, DisconnectingANeverConnectedInstanceMakesAConnectionToTellItSo) {
    EXPECT_EQ(sdo.DisconnectDB(), SdoResult::ok());
    EXPECT_EQ(log.calls(), QStringList({u"new Connection"_s, u"IConnection.Disconnect"_s,
                                        u"Connection released"_s}));
}

// After disconnecting, GetCurrentEmployee fails with kInvalidPointer and leaves outputs alone;
// Connection() then creates a new connection on demand.
TEST_F(PayrollSdoTest, DisconnectingEmptiesEveryMember) {
    connect();
    EXPECT_EQ(sdo.DisconnectDB(), SdoResult::ok());
    std::shared_ptr<payroll::IEmployee> employee;
    sdo.Employee(employee);
    EXPECT_EQ(employee, nullptr);
    EXPECT_EQ(log.calls(), QStringList({u"IConnection.Disconnect"_s, u"Connection released"_s}));
    Employee untouched;
    EXPECT_EQ(current(untouched).status, payroll::kInvalidPointer);

    // The next use creates a fresh connection.
    std::shared_ptr<payroll::IConnection> connection;
    EXPECT_EQ(sdo.Connection(connection), SdoResult::ok());
    EXPECT_NE(connection, nullptr);
    EXPECT_TRUE(log.calls().endsWith(u"new Connection"_s));
}

// Store failures on MoveFirst and Disconnect come back unchanged; index 4 is one past the four
// zero-based employees, so GetEmployee fails with kInvalidIndex and writes no output.
TEST_F(PayrollSdoTest, DataObjectFailuresPassThroughWithTheComponentsDescription) {
    connect();
    const SdoResult firstFailure =
        storeFailure("IEmployee.MoveFirst", payroll::kUnspecifiedError, "Cursor gone");
    EXPECT_EQ(sdo.FirstEmployee(), firstFailure);

    Employee employee;
    EXPECT_EQ(
        sdo.GetEmployee(employee.ref, employee.surname, employee.forname, employee.employeeNo, 4),
        (SdoResult{payroll::kInvalidIndex, {}, u"No employee at index 4 of 4"_s}));
    EXPECT_EQ(employee, Employee());

    const SdoResult disconnectFailure =
        storeFailure("IConnection.Disconnect", payroll::kAccessDenied, "Company busy");
    EXPECT_EQ(sdo.DisconnectDB(), disconnectFailure);
}

// Both factories return null and no failure-text source is given; every path that needs an object
// then fails with kClassNotRegistered rather than showing anything.
TEST_F(PayrollSdoTest, AMissingDataObjectsClassFailsAsNotRegistered) {
    PayrollSDO orphan({[] { return nullptr; }, [] { return nullptr; }, {}}, messages);
    const SdoResult notRegistered{payroll::kClassNotRegistered, {}, u"Class not registered"_s};
    std::shared_ptr<payroll::IConnection> connection;
    EXPECT_EQ(orphan.Connection(connection), notRegistered);
    EXPECT_EQ(orphan.DisconnectDB(), notRegistered);
    // The login failure cannot be described without a LastError object.
    EXPECT_EQ(orphan.ConnectToDB(storePath(), kUserName, kRightPassword), notRegistered);
    EXPECT_TRUE(messages.texts().isEmpty());
}

// Employees are visited in the store's order, with index as the zero-based cursor position 0 to 3.
TEST_F(PayrollSdoTest, WalksEveryEmployeeInCursorOrder) {
    connect();
    EXPECT_EQ(sdo.FirstEmployee(), SdoResult::ok());
    QList<Employee> walked{current()};
    while (next()) {
        walked.append(current());
    }
    EXPECT_EQ(walked, (QList<Employee>{{1, u"Lee"_s, u"Ann"_s, u"100"_s, 0},
                                       {2, u"Ode"_s, u"Ben"_s, u"101"_s, 1},
                                       {7, u"Ma"_s, u"Cat"_s, u"AB12"_s, 2},
                                       {9, u"Roe"_s, u"Dan"_s, u"103"_s, 3}}));

    // On the last employee: no move, and false again.
    log.clear();
    // At index 3 of a count of 4, NextEmployee only reads Index and Count and does not call
    // MoveNext.
    EXPECT_FALSE(next());
    EXPECT_EQ(log.calls(), QStringList({u"IEmployee.Index"_s, u"IEmployee.Count"_s}));
    EXPECT_EQ(current().index, 3);

    // GetEmployee leaves the cursor on that employee.
    Employee third;
    EXPECT_EQ(sdo.GetEmployee(third.ref, third.surname, third.forname, third.employeeNo, 2),
              SdoResult::ok());
    // GetEmployee has no index output, so index keeps its -1 sentinel while the cursor moves to
    // position 2.
    EXPECT_EQ(third, (Employee{7, u"Ma"_s, u"Cat"_s, u"AB12"_s, -1}));
    EXPECT_EQ(current().index, 2);
}

TEST_F(PayrollSdoTest, NextOnASingleEmployeeIsFalseAtOnce) {
    // With one employee, index 0 is already count - 1, so NextEmployee reports no move without
    // calling MoveNext.
    connect(companyWith({{5, u"500"_s, u"Eve"_s, u"Poe"_s, u"E"_s, {}}}));
    EXPECT_EQ(sdo.FirstEmployee(), SdoResult::ok());
    EXPECT_FALSE(next());
    EXPECT_FALSE(log.calls().contains(u"IEmployee.MoveNext"_s));
}

TEST_F(PayrollSdoTest, NextIsFalseWhenAnyOfItsCallsFails) {
    bool moved = true;
    // Never connected: NextEmployee still returns ok and sets moved to false; next() below
    // likewise expects ok while the failing Count makes the answer false.
    EXPECT_EQ(sdo.NextEmployee(moved), SdoResult::ok()) << "never connected";
    EXPECT_FALSE(moved);
    connect();
    storeFailure("IEmployee.get_Count", payroll::kUnspecifiedError, "No count");
    EXPECT_FALSE(next());
}

TEST_F(PayrollSdoTest, AReferenceBeyondSixteenBitsIsAnOverflowLeavingTheLaterOutputs) {
    // Reference 40000 is above 32767, the largest std::int16_t, so reading it overflows the 16-bit
    // output.
    connect(companyWith({{40000, u"400"_s, u"Max"_s, u"Big"_s, u"M"_s, {}},
                         {2, u"101"_s, u"Ben"_s, u"Ode"_s, u"B"_s, {}}}));
    Employee employee;
    // The overflow stops the call at the first field: only Reference is read and every output
    // keeps its sentinel, while the cursor stays usable for next().
    EXPECT_EQ(current(employee), (SdoResult{kOverflow, {}, QString::fromLatin1(kOverflowText)}));
    EXPECT_EQ(employee, Employee());
    EXPECT_EQ(log.calls(), QStringList{u"IEmployee.Reference"_s});

    EXPECT_TRUE(next());
    EXPECT_EQ(current(), (Employee{2, u"Ode"_s, u"Ben"_s, u"101"_s, 1}));
}

// byReference picks AddEmployeePaymentCompany, which finds the line by payment reference;
// otherwise AddEmployeePayment takes a zero-based position, so 1 and 102 name the same second line
// of Ann Lee.
struct PostingCase {
    const char* name;
    bool byReference;
    std::int32_t line;  // position or payment reference
    bool defaultRate;
    payroll::PaymentLineData expected;  // Ann Lee's second line afterwards
};

class PostingTest : public PayrollSdoTest, public ::testing::WithParamInterface<PostingCase> {};

// Employee 0 gets 7.5 hours on its second line; the first line is compared to the sample to show
// no other line is touched.
TEST_P(PostingTest, WritesTheHoursAndOnlyOnRequestTheDefaultRate) {
    const PostingCase& posting = GetParam();
    connect();
    const SdoResult result =
        posting.byReference
            ? sdo.AddEmployeePaymentCompany(0, 7.5, posting.line, posting.defaultRate)
            : sdo.AddEmployeePayment(0, 7.5, static_cast<std::int16_t>(posting.line),
                                     posting.defaultRate);
    EXPECT_EQ(result, SdoResult::ok());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(storedLine(0, 1), posting.expected);
    EXPECT_EQ(storedLine(0, 0), payroll::testing::sampleCompany().employees[0].payments[0]);
}

// The line: payment 102, default rate 15, rate 16, hours 1.5.
INSTANTIATE_TEST_SUITE_P(
    Lines, PostingTest,
    ::testing::Values(
        PostingCase{"ByPosition", false, 1, false, {102, 15.0, 16.0, 7.5}},
        PostingCase{"ByPositionWithDefaultRate", false, 1, true, {102, 15.0, 15.0, 7.5}},
        PostingCase{"ByReference", true, 102, false, {102, 15.0, 16.0, 7.5}},
        PostingCase{"ByReferenceWithDefaultRate", true, 102, true, {102, 15.0, 15.0, 7.5}}),
    [](const ::testing::TestParamInfo<PostingCase>& tested) {
        // The case name becomes the test name's suffix.
        return std::string(tested.param.name);
    });

// By position the line is reached with one MoveTo; by reference the SDO walks from MoveFirst
// reading each Reference until 102 matches on the second line. DefaultRate is read and written
// into Rate only when asked, and Update comes before the payment object is released.
TEST_F(PayrollSdoTest, PostingCallsTheDataObjectsInTheirOrder) {
    connect();
    EXPECT_EQ(sdo.AddEmployeePayment(0, 4, 1, true), SdoResult::ok());
    EXPECT_EQ(log.calls(),
              QStringList({u"IEmployee.MoveTo"_s, u"IEmployee.GetPayment"_s,
                           u"IEmployeePayment.MoveTo"_s, u"IEmployeePayment.Hours="_s,
                           u"IEmployeePayment.DefaultRate"_s, u"IEmployeePayment.Rate="_s,
                           u"IEmployee.Update"_s, u"IEmployeePayment released"_s}));
    log.clear();
    EXPECT_EQ(sdo.AddEmployeePaymentCompany(0, 4, 102, false), SdoResult::ok());
    EXPECT_EQ(log.calls(),
              QStringList({u"IEmployee.MoveTo"_s, u"IEmployee.GetPayment"_s,
                           u"IEmployeePayment.MoveFirst"_s, u"IEmployeePayment.Count"_s,
                           u"IEmployeePayment.Reference"_s, u"IEmployeePayment.MoveNext"_s,
                           u"IEmployeePayment.Reference"_s, u"IEmployeePayment.Hours="_s,
                           u"IEmployee.Update"_s, u"IEmployeePayment released"_s}));
}

// A line that cannot be found is reported in a plain box and the call still returns ok with the
// store unchanged. The rate number shown is position + 1 for a position (2 gives "Rate 3", 0 gives
// "Rate 1") and the reference itself otherwise; a store failure on the line's MoveTo counts as a
// missing line.
TEST_F(PayrollSdoTest, AMissingLineIsShownAndTheOperationSucceedsWritingNothing) {
    struct Case {
        const char* name;
        std::function<SdoResult(PayrollSDO&)> post;
        QString shown;
    };
    const Case cases[] = {
        {"position past the two lines",
         [](PayrollSDO& payroll) { return payroll.AddEmployeePayment(0, 8, 2, true); },
         u"Rate 3 does not exists for Employee 100 - A Lee"_s},
        {"reference no line carries",
         [](PayrollSDO& payroll) { return payroll.AddEmployeePaymentCompany(0, 8, 999, true); },
         u"Rate 999 does not exists for Employee 100 - A Lee"_s},
        {"employee without lines",
         [](PayrollSDO& payroll) { return payroll.AddEmployeePaymentCompany(2, 8, 101, false); },
         u"Rate 101 does not exists for Employee AB12 - C Ma"_s},
        {"the store refusing the line",
         [this](PayrollSDO& payroll) {
             storeFailure("IEmployeePayment.MoveTo", payroll::kUnspecifiedError, "Busy");
             return payroll.AddEmployeePayment(3, 8, 0, false);
         },
         u"Rate 1 does not exists for Employee 103 - DR Roe"_s},
    };
    connect();
    for (const Case& posting : cases) {
        SCOPED_TRACE(posting.name);
        // Cleared per case so each case must show exactly one box of its own.
        messages.clear();
        EXPECT_EQ(posting.post(sdo), SdoResult::ok());
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown().front().text, posting.shown);
        EXPECT_EQ(messages.shown().front().kind, MessageKind::Plain);
        EXPECT_EQ(stored(), payroll::testing::sampleAsStored());
    }
}

// Failures outside the line search return kPaymentFailed with source PayrollSDO and the rate text,
// and show nothing; hoursWrittenFirst says whether Hours= reached the log before the failing call.
TEST_F(PayrollSdoTest, FailuresOutsideTheLineSearchFailWithTheRateText) {
    struct Case {
        const char* failing;
        bool hoursWrittenFirst;
    };
    const Case cases[] = {
        {"IEmployee.MoveTo", false},          {"IEmployee.GetPayment", false},
        {"IEmployeePayment.put_Hours", true}, {"IEmployeePayment.get_DefaultRate", true},
        {"IEmployeePayment.put_Rate", true},  {"IEmployee.Update", true},
    };
    connect();
    // The text names the cursor's employee, where a failing MoveTo leaves it too.
    Employee second;
    // Moves the cursor to employee 101 first, so the text is the same for every case, including
    // the one where MoveTo fails.
    ASSERT_EQ(sdo.GetEmployee(second.ref, second.surname, second.forname, second.employeeNo, 1),
              SdoResult::ok());
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.failing);
        log.clear();
        storeFailure(failure.failing, payroll::kUnspecifiedError, "Refused");
        EXPECT_EQ(sdo.AddEmployeePayment(1, 6, 0, true),
                  (SdoResult{kPaymentFailed, u"PayrollSDO"_s,
                             u"Rate 1 does not exists for Employee 101 - B Ode"_s}));
        // Each fault is removed after its case so the next case fails only at its own operation.
        faults->clear(QLatin1String(failure.failing));
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_EQ(log.calls().contains(u"IEmployeePayment.Hours="_s), failure.hoursWrittenFirst);
        // Writes that were never stored do not reach the company.
        EXPECT_EQ(stored(), payroll::testing::sampleAsStored());
    }
}

// Hours no payment line takes are refused with their own text, before the payroll is touched,
// by position and by reference alike; the bounds themselves are posted.
TEST_F(PayrollSdoTest, HoursNoPaymentLineTakesAreRefusedBeforeAnythingIsWritten) {
    // Each value is paired with the text the message is expected to print it as; NaN, both
    // infinities and anything outside 0 to 8784 are refused.
    const struct {
        double hours;
        const char* shown;
    } refused[] = {
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {1e308, "1e+308"},
        {-1e308, "-1e+308"},
        {-5, "-5"},
        {8784.01, "8784.01"},
    };
    connect();
    for (const auto& hours : refused) {
        SCOPED_TRACE(hours.shown);
        const SdoResult expected{
            payroll::kInvalidArgument, u"PayrollSDO"_s,
            u"Hours %1 cannot be posted: a payment line takes from 0 to 8784 hours"_s.arg(
                QLatin1String(hours.shown))};
        log.clear();
        EXPECT_EQ(sdo.AddEmployeePayment(0, hours.hours, 1, true), expected);
        EXPECT_EQ(sdo.AddEmployeePaymentCompany(0, hours.hours, 102, false), expected);
        // Refused before any data object is called: nothing is logged, shown or stored for either
        // posting call.
        EXPECT_EQ(log.calls(), QStringList());
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_EQ(stored(), payroll::testing::sampleAsStored());
    }
    // The bounds themselves are accepted and stored exactly.
    for (const double hours : {0.0, 8784.0}) {
        EXPECT_EQ(sdo.AddEmployeePayment(0, hours, 1, false), SdoResult::ok());
        EXPECT_EQ(storedLine(0, 1).hours, hours);
    }
}

// Update fails after the hours were written to the line and before the payment object is released,
// yet the stored company is unchanged because nothing was saved.
TEST_F(PayrollSdoTest, AFailingUpdateFailsAfterTheHoursWentThroughTheLine) {
    connect();
    storeFailure("IEmployee.Update", payroll::kDiskFull, "Disk full");
    EXPECT_EQ(sdo.AddEmployeePaymentCompany(0, 6, 101, false),
              (SdoResult{kPaymentFailed, u"PayrollSDO"_s,
                         u"Rate 101 does not exists for Employee 100 - A Lee"_s}));
    const QStringList calls = log.calls();
    EXPECT_LT(calls.indexOf(u"IEmployeePayment.Hours="_s), calls.indexOf(u"IEmployee.Update"_s));
    EXPECT_LT(calls.indexOf(u"IEmployee.Update"_s), calls.indexOf(u"IEmployeePayment released"_s));
    EXPECT_EQ(stored(), payroll::testing::sampleAsStored());
}

TEST_F(PayrollSdoTest, WhatStopsTheRateTextIsTheFailureReturned) {
    connect();
    // Position 32767 gives rate number 32768, which does not fit 16 bits; the overflow is returned
    // instead of the rate text.
    EXPECT_EQ(sdo.AddEmployeePayment(0, 1, 32767, false),
              (SdoResult{kOverflow, {}, QString::fromLatin1(kOverflowText)}))
        << "the rate number 32768 does not fit 16 bits";
    const SdoResult initialsFailure =
        storeFailure("IEmployee.get_Initials", payroll::kUnspecifiedError, "No initials");
    // Position 5 is past Ann Lee's lines, so the rate text is needed; building it reads the
    // initials, and that read's failure is what comes back.
    EXPECT_EQ(sdo.AddEmployeePayment(0, 1, 5, false), initialsFailure);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(PayrollSdoTest, EmployeeOperationsBeforeConnectingFailAsAnEmptyReference) {
    // Without a connection the employee cursor is empty, so these calls fail with kInvalidPointer
    // and show no message.
    const SdoResult empty{payroll::kInvalidPointer, {}, u"Invalid pointer"_s};
    EXPECT_EQ(sdo.FirstEmployee(), empty);
    Employee employee;
    EXPECT_EQ(current(employee), empty);
    EXPECT_EQ(sdo.AddEmployeePayment(0, 1, 0, false), empty);
    EXPECT_TRUE(messages.texts().isEmpty());
}

}  // namespace
}  // namespace quelm::legacy
