/*
 * Exercises a run that posts an export file's lines of employee hours into a payroll company
 * store. Each test drives the run through the RunTest fixture: it writes settings, may inject
 * data-object faults with faults->set, and passes a file's text. It then checks the outcome, the
 * boxes and events the view recorded, and the company read back from the store. Expected stores
 * are built by `withChanges`, which lays Change entries over the standard company and compares the
 * two as JSON. Several tests act mid-run through messages.onProcessPendingMessages or whileBoxIsUp
 * at a given progress position, so they rely on the view's position advancing once per line.
 */
#include "link/export_file_lines.h"
#include "link/link_settings.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"
#include "tests/link/case_names.h"
#include "tests/link/run_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quelm::link::testing {
namespace {

using quelm::link::testing::PrintTo;

using payroll::CompanyData;
using payroll::StoreFault;

// One payment line as a run should leave it: employee and line by position.
struct Change {
    // Index into the standard company's employees in store order; the Debug freeing messages show
    // that order as 123, AB12, ONeil, ab12, 77.
    int employee;
    int line;
    double hours;
    double rate;
};

// Companies compare as their JSON form, which shows what differs.
std::string json(const CompanyData& company) {
    // Comparing strings rather than structs makes a failing EXPECT_EQ print the whole company, so
    // the differing field can be read off.
    return payroll::companyJson(company).toStdString();
}

// Builds the company a run is expected to leave: the fixture's standard company with each Change
// applied on top. The indexes go through operator[] unchecked, so every Change must name an
// existing employee and payment line. A later Change to the same line overwrites an earlier one.
CompanyData withChanges(const std::vector<Change>& changes) {
    CompanyData company = RunTest::standardCompany();
    // Login users are dropped so the comparison covers employees only; the `unchanged` check
    // further down clears them from the store's side in the same way.
    company.users.clear();
    for (const Change& change : changes) {
        payroll::PaymentLineData& line = company.employees[change.employee].payments[change.line];
        line.hours = change.hours;
        line.rate = change.rate;
    }
    return company;
}

// An empty list gives the untouched standard company, which tests use to assert that nothing was
// stored.
std::string expected(const std::vector<Change>& changes) {
    return json(withChanges(changes));
}

// ---- Posting: lines that post or are refused, the run going on. ----

struct PostingCase {
    // Used as the gtest case name by the suite's name generator, so it must be unique and made
    // only of letters, digits and underscores.
    const char* name;
    QByteArray file;
    // Written before the run; an empty list keeps the fixture's settings, under which the cases
    // read works number, rate and hours from fields 0, 1 and 2.
    SettingValues settings;
    // Refusal texts in file order, one per refused line, even when the same text repeats.
    QStringList refusals;
    std::vector<Change> changes;
    // Defaulted so most cases can leave it out of their brace list.
    QStringList warnings = {};
};

// Each instance runs one PostingCase; none of these runs may stop on an error, only refuse or warn
// per line.
class PostingTest : public RunTest, public ::testing::WithParamInterface<PostingCase> {};

// Checks five things together: no error box, the run not stopped, the refused and warned lines,
// what the error list showed, and the stored company.
TEST_P(PostingTest, PostsEachLineOrListsItsRefusal) {
    const PostingCase& given = GetParam();
    writeSettings(given.settings);

    const RunOutcome outcome = pass(given.file);

    EXPECT_EQ(boxes(MessageKind::Error), QStringList());
    EXPECT_FALSE(outcome.stoppedByError);
    EXPECT_EQ(outcome.refusedLines, given.refusals);
    EXPECT_EQ(outcome.warnings, given.warnings);
    // The warnings follow the refusals in the one list the user sees.
    const QStringList shown = given.refusals + given.warnings;
    // An empty list must not be shown at all; otherwise it is shown exactly once, holding every
    // refusal and then every warning.
    if (shown.isEmpty()) {
        EXPECT_TRUE(view.shownErrors().isEmpty());
    } else {
        EXPECT_EQ(view.shownErrors(), QList<QStringList>{shown});
    }
    EXPECT_EQ(json(stored()), expected(given.changes));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PostingTest,
    ::testing::Values(
        PostingCase{"DefaultPositions", "123,1,37.5\r\n", {}, {}, {{0, 0, 37.5, 8.5}}},
        PostingCase{
            "DoubleQuotedFields", "\"123\",\"1\",\"37.50\"\r\n", {}, {}, {{0, 0, 37.5, 8.5}}},
        PostingCase{"ApostropheDropped", "O'Neil,2,4\r\n", {}, {}, {{2, 1, 4, 12.75}}},
        PostingCase{"WorksNumberIgnoresCaseFirstWins", "aB12,3,6\r\n", {}, {}, {{1, 2, 6, 17}}},
        PostingCase{"DuplicateWorksNumberAlwaysFirst",
                    "AB12,1,5\r\nab12,2,6\r\n",
                    {},
                    {},
                    {{1, 0, 5, 8.5}, {1, 1, 6, 12.75}}},
        PostingCase{"ShortLinePostsZeroHours", "123,3\r\n", {}, {}, {{0, 2, 0, 17}}},
        PostingCase{"LastLineWithoutLineEnd",
                    "123,1,2\r\n123,2,3",
                    {},
                    {},
                    {{0, 0, 2, 8.5}, {0, 1, 3, 12.75}}},
        PostingCase{"RateZeroByPosition",
                    "123,0,5\r\n",
                    {},
                    {"Rate 0 does not exists for Employee 123 - J Smith"},
                    {}},
        PostingCase{"RateBeyondTheLines",
                    "77,2,5\r\n",
                    {},
                    {"Rate 2 does not exists for Employee 77 - A Short"},
                    {}},
        PostingCase{"UnknownWorksNumber", "999,1,5\r\n", {}, {"Unable to Find Employee 999"}, {}},
        PostingCase{"MissingWorksNumber", ",1,5\r\n", {}, {"Unable to Find Employee "}, {}},
        PostingCase{"EmptyLineIsRefused", "\r\n", {}, {"Unable to Find Employee "}, {}},
        PostingCase{"ReplacesNotAddsAndWarns",
                    "123,1,5\r\n123,1,7\r\n",
                    {},
                    {},
                    {{0, 0, 7, 8.5}},
                    {"Warning: line 2 sets rate 1 of employee 123 again after line 1; the payroll "
                     "keeps line 2's hours"}},
        PostingCase{"EachRepeatNamesTheLineBefore",
                    "123,2,1\r\n77,1,1\r\n123,2,2\r\n123,2,3\r\n",
                    {},
                    {},
                    {{0, 1, 3, 12.75}, {4, 0, 1, 8.5}},
                    {"Warning: line 3 sets rate 2 of employee 123 again after line 1; the payroll "
                     "keeps line 3's hours",
                     "Warning: line 4 sets rate 2 of employee 123 again after line 3; the payroll "
                     "keeps line 4's hours"}},
        PostingCase{"ARefusedLineSetsNothing",
                    "77,2,1\r\n77,2,2\r\n",
                    {},
                    {"Rate 2 does not exists for Employee 77 - A Short",
                     "Rate 2 does not exists for Employee 77 - A Short"},
                    {}},
        PostingCase{"ByPaymentReferenceRepeatWarns",
                    "123,20,5\r\n123,20,6\r\n",
                    {{"CompanyPay", "1"}},
                    {},
                    {{0, 1, 6, 12.75}},
                    {"Warning: line 2 sets rate 20 of employee 123 again after line 1; the payroll "
                     "keeps line 2's hours"}},
        PostingCase{"TwoRatesOfOneEmployee",
                    "123,1,5\r\n123,2,6\r\n",
                    {},
                    {},
                    {{0, 0, 5, 8.5}, {0, 1, 6, 12.75}}},
        PostingCase{
            "DefaultRatesOffKeepsRate", "123,1,5\r\n", {{"DefaultRates", "0"}}, {}, {{0, 0, 5, 9}}},
        PostingCase{
            "ByPaymentReference", "123,20,5\r\n", {{"CompanyPay", "1"}}, {}, {{0, 1, 5, 12.75}}},
        PostingCase{"ByPaymentReferenceDefaultRatesOff",
                    "123,30,5\r\n",
                    {{"CompanyPay", "1"}, {"DefaultRates", "0"}},
                    {},
                    {{0, 2, 5, 18}}},
        PostingCase{"ByPaymentReferenceUnknown",
                    "123,40,5\r\n",
                    {{"CompanyPay", "1"}},
                    {"Rate 40 does not exists for Employee 123 - J Smith"},
                    {}},
        PostingCase{"PositionsFromSettings",
                    "5.5,x,123,1\r\n",
                    {{"EmpNoPos", "2"}, {"HoursPos", "0"}, {"RatePos", "3"}},
                    {},
                    {{0, 0, 5.5, 8.5}}},
        PostingCase{
            "RateFromFourthField", "123,1,8,3\r\n", {{"RatePos", "3"}}, {}, {{0, 2, 8, 17}}},
        PostingCase{
            "RefusalsInOrderAmongPostedLines",
            "999,1,5\r\n123,1,6\r\n77,3,1\r\n",
            {},
            {"Unable to Find Employee 999", "Rate 3 does not exists for Employee 77 - A Short"},
            {{0, 0, 6, 8.5}}},
        PostingCase{"EmptyFile", "", {}, {}, {}}),
    [](const ::testing::TestParamInfo<PostingCase>& caseInfo) { return caseInfo.param.name; });

// Builds a separate store holding only a login user and no employees and points DBFile at it, so
// the lookup has nothing to search.
TEST_F(RunTest, ACompanyWithoutEmployeesRefusesEveryLine) {
    CompanyData empty;
    empty.users = {{"MANAGER", "secret"}};
    payroll::createCompanyStore(path("empty.mdb"), empty, false,
                                quelm::testing::kTestHashIterations);
    writeSettings({{"DBFile", path("empty.mdb").toUtf8().constData()}});

    const RunOutcome outcome = pass("123,1,5\r\n");

    EXPECT_EQ(boxes(MessageKind::Error), QStringList());
    EXPECT_EQ(outcome.refusedLines, QStringList{"Unable to Find Employee 123"});
}

// ---- Works numbers that the export file can only hold with a character written as '?'. ----

struct UnsureMatchCase {
    const char* name;
    QByteArray file;
    QString refusal;  // empty: the line posts to the employee at `postedTo`
    // Index into the seven employees built in SetUp; left at -1 only when a refusal is expected,
    // since .at would throw on it.
    int postedTo = -1;
};

// Replaces the standard company with seven employees whose works numbers differ only by characters
// the export file cannot hold. Such a character reaches the file as '?', so a number read back
// with '?' in it may stand for several employees.
class UnsureMatchTest : public RunTest, public ::testing::WithParamInterface<UnsureMatchCase> {
protected:
    // Calls the base SetUp first, then creates the store and redirects DBFile to it, so each case
    // runs against these seven employees only.
    void SetUp() override {
        RunTest::SetUp();
        CompanyData company;
        company.users = {{"MANAGER", "secret"}};
        // Order matters: the refusal texts name employees by reference, which follows this order
        // from 1 to 7, and AB sits at index 5.
        const char* numbers[] = {"Ж1", "Ω1", "Ω", "?2", "Ω2", "AB", "Ωx"};
        // Starts at 0 and is incremented before use, so references run from 1 to 7.
        std::int32_t reference = 0;
        for (const char* number : numbers) {
            ++reference;
            // Each employee gets one payment line; the test expects its hours to read 1 before the
            // run and 5 once a line with rate 1 posts to it.
            company.employees.push_back({reference,
                                         QString::fromUtf8(number),
                                         "F" + QString::number(reference),
                                         "S" + QString::number(reference),
                                         "I",
                                         {{10, 8.5, 9, 1}}});
        }
        payroll::createCompanyStore(path("unsure.mdb"), company, false,
                                    quelm::testing::kTestHashIterations);
        writeSettings({{"DBFile", path("unsure.mdb").toUtf8().constData()}});
    }

    // Reads the hours of the first payment line of every employee straight from the store, in
    // store order; .at(0) throws if an employee has none.
    std::vector<double> hoursOfEach() const {
        std::vector<double> hours;
        for (const auto& employee : payroll::readCompanyStore(path("unsure.mdb")).employees) {
            hours.push_back(employee.payments.at(0).hours);
        }
        return hours;
    }
};

// Starts from hours 1 for all seven employees and expects only the postedTo employee to change to
// 5; a refused line must leave all seven at 1.
TEST_P(UnsureMatchTest, PostsOnlyToTheEmployeeTheNumberIs) {
    const UnsureMatchCase& given = GetParam();
    const RunOutcome outcome = pass(given.file);

    EXPECT_EQ(boxes(MessageKind::Error), QStringList());
    std::vector<double> expectedHours(7, 1);
    if (given.refusal.isEmpty()) {
        EXPECT_EQ(outcome.refusedLines, QStringList());
        expectedHours.at(given.postedTo) = 5;
    } else {
        EXPECT_EQ(outcome.refusedLines, QStringList{given.refusal});
    }
    EXPECT_EQ(hoursOfEach(), expectedHours);
}

// Worked examples: ?1 matches both Ж1 and Ω1 once their first character is read as '?', so the
// line is refused naming both. ?2 is refused even though it equals an employee's number exactly,
// because Ω2 folds to it too. ? and ?X fold to one employee each but are still refused, and ab
// matches AB ignoring case and posts to index 5.
INSTANTIATE_TEST_SUITE_P(
    Numbers, UnsureMatchTest,
    ::testing::Values(
        UnsureMatchCase{"TwoNumbersThatFoldAlike", "?1,1,5\r\n",
                        QString::fromUtf8("Works number ?1 matches more than one employee: Ж1 "
                                          "(reference 1, F1 S1), Ω1 (reference 2, F2 S2); nothing "
                                          "posted, correct the works numbers")},
        UnsureMatchCase{"OneNumberOnlyThroughTheFolding", "?,1,5\r\n",
                        QString::fromUtf8("Works number ? only matches employee Ω (reference 3, "
                                          "F3 S3) through a character the export file cannot "
                                          "hold; nothing posted, correct the works numbers")},
        UnsureMatchCase{"AnExactNumberBesideAFoldedOne", "?2,1,5\r\n",
                        QString::fromUtf8("Works number ?2 matches more than one employee: ?2 "
                                          "(reference 4, F4 S4), Ω2 (reference 5, F5 S5); nothing "
                                          "posted, correct the works numbers")},
        UnsureMatchCase{"FoldingIgnoresCaseToo", "?X,1,5\r\n",
                        QString::fromUtf8("Works number ?X only matches employee Ωx (reference 7, "
                                          "F7 S7) through a character the export file cannot "
                                          "hold; nothing posted, correct the works numbers")},
        UnsureMatchCase{"NoEmployeeAtAll", "?9,1,5\r\n", "Unable to Find Employee ?9"},
        UnsureMatchCase{"AnOrdinaryNumberStillPosts", "ab,1,5\r\n", "", 5}),
    [](const ::testing::TestParamInfo<UnsureMatchCase>& caseInfo) { return caseInfo.param.name; });

// ---- The company file changed under a run. ----

struct CompanyChangeCase {
    const char* name;
    // Called once mid-run with the company's path and a spare path in the test folder; a case may
    // ignore the spare.
    std::function<void(const QString& company, const QString& aside)> change;
    bool backupAtThePath;  // the file at the company's path is then the backup
};

// Each case disturbs the company file after two of four lines have been posted.
class CompanyChangeTest : public RunTest,
                          public ::testing::WithParamInterface<CompanyChangeCase> {};

TEST_P(CompanyChangeTest, NothingOfTheRunIsStoredAndTheFileIsNamed) {
    const QString aside = path("aside.mdb");
    // Copies the untouched company before the run so the BackupMovedInOverIt case has a file to
    // move into the company's place; the copy holds nothing of the run.
    ASSERT_TRUE(QFile::copy(storePath(), path("backup.mdb")));
    bool changed = false;
    // The hook fires whenever the run processes pending messages; the flag makes the change happen
    // once, at the first call seen at position 2.
    messages.onProcessPendingMessages([&] {
        if (!changed && view.position() == 2) {  // two lines posted, two to come
            GetParam().change(storePath(), aside);
            changed = true;
        }
    });

    // All four lines name employees and rates that exist, so without the change all four would
    // post.
    const RunOutcome outcome = pass("123,1,5\r\n123,2,6\r\n77,1,7\r\n123,3,8\r\n");

    ASSERT_TRUE(changed);
    EXPECT_TRUE(outcome.stoppedByError);
    // Expected to be 0 even though two lines had been posted before the change.
    EXPECT_EQ(outcome.linesPosted, 0);
    const QStringList errors = boxes(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(
        "The payroll company " + storePath() +
        " was moved, removed, replaced or cut short while it was open; nothing more was stored"))
        << errors.first().toStdString();
    // Neither the company nor the file that took its place holds anything of the run, and no
    // log of the run was applied to the other file.
    const auto unchanged = [&](const QString& file) {
        CompanyData company = payroll::readCompanyStore(file);
        company.users.clear();
        EXPECT_EQ(json(company), expected({})) << file.toStdString();
    };
    // Only when the backup has been moved in is there a company at the path to read; in the other
    // cases the path holds no file or a truncated one.
    if (GetParam().backupAtThePath) {
        unchanged(storePath());
    }
    // The spare file exists only in the cases that rename the company to it.
    if (QFileInfo::exists(aside)) {
        unchanged(aside);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CompanyChangeTest,
    ::testing::Values(
        CompanyChangeCase{
            "MovedAway",
            [](const QString& company, const QString& aside) { QFile::rename(company, aside); },
            false},
        CompanyChangeCase{"Removed",
                          [](const QString& company, const QString&) { QFile::remove(company); },
                          false},
        CompanyChangeCase{"BackupMovedInOverIt",
                          [](const QString& company, const QString& aside) {
                              // Moves the company out first, because QFile::rename will not
                              // overwrite an existing target. The next rename relies on
                              // backup.mdb, copied at the start of the test, lying in the
                              // company's folder.
                              QFile::rename(company, aside);
                              QFile::rename(QFileInfo(company).dir().filePath("backup.mdb"),
                                            company);
                          },
                          true},
        CompanyChangeCase{
            "CutShort",
            [](const QString& company, const QString&) { QFile::resize(company, 1024); }, false}),
    [](const ::testing::TestParamInfo<CompanyChangeCase>& caseInfo) {
        return caseInfo.param.name;
    });

// With no lines, the progress maximum is set to 0 and never advanced, and no error list is opened.
TEST_F(RunTest, EmptyFileSetsNoProgressAndShowsNoErrorList) {
    pass("");
    EXPECT_TRUE(events.contains("maximum 0"));
    EXPECT_FALSE(events.contains("error list"));
    EXPECT_EQ(view.position(), 0);
}

// ---- Failures of the payroll data objects while a line is posted. ----

struct RefusedFailureCase {
    const char* name;
    // Chooses the CompanyPay setting, and with it which pair of lines is passed and which refusal
    // is expected.
    bool companyPay;
    // Name of the data-object call to fail, in Interface.Method form, handed to faults->set.
    const char* operation;
    QString refusal;
};

class RefusedFailureTest : public RunTest,
                           public ::testing::WithParamInterface<RefusedFailureCase> {};

// The failing line is listed and nothing of it is posted, not even by a later store of the same
// employee; the next line posts.
TEST_P(RefusedFailureTest, ListsTheLineAndGoesOn) {
    const RefusedFailureCase& given = GetParam();
    writeSettings({{"CompanyPay", given.companyPay ? "1" : "0"}});
    // Skip 0 makes the first matching call fail. The last field is 1 here against -1 in the
    // stopping cases, and the test expects only the first line to be hit while the second posts.
    faults->set(given.operation, StoreFault{payroll::kUnspecifiedError, "store trouble", 0, 1});

    const RunOutcome outcome =
        pass(given.companyPay ? "123,20,5\r\n123,10,6\r\n" : "123,2,5\r\n123,1,6\r\n");

    EXPECT_EQ(boxes(MessageKind::Error), QStringList());
    EXPECT_EQ(outcome.refusedLines, QStringList{given.refusal});
    EXPECT_EQ(json(stored()), expected({{0, 0, 6, 8.5}}));
}

// Same text as refusing an unknown reference 20, so in the error list these faults cannot be told
// apart from a missing line.
const QString kByReferenceRefusal = "Rate 20 does not exists for Employee 123 - J Smith";

// The failing call decides the refusal text. By position, a failure at the employee cursor or the
// payment list has its own wording, while a failure at the payment cursor reads like a missing
// rate.
INSTANTIATE_TEST_SUITE_P(
    Operations, RefusedFailureTest,
    ::testing::Values(RefusedFailureCase{"ByPositionCursorCannotMove", false, "IEmployee.MoveTo",
                                         "Employee not found - 0"},
                      RefusedFailureCase{"ByPositionNoPaymentLines", false, "IEmployee.GetPayment",
                                         "Unable to find pay index : 1"},
                      RefusedFailureCase{"ByPositionNoLineThere", false, "IEmployeePayment.MoveTo",
                                         "Rate 2 does not exists for Employee 123 - J Smith"},
                      // Not on the employee: the cursor cannot name it, the employee list does.
                      RefusedFailureCase{"ByReferenceCursorCannotMove", true, "IEmployee.MoveTo",
                                         "Rate 20 does not exists for Employee 123 -  Smith"},
                      RefusedFailureCase{"ByReferenceNoPaymentLines", true, "IEmployee.GetPayment",
                                         kByReferenceRefusal},
                      RefusedFailureCase{"ByReferenceSearchFails", true,
                                         "IEmployeePayment.get_Reference", kByReferenceRefusal},
                      RefusedFailureCase{"ByReferenceNextLineFails", true,
                                         "IEmployeePayment.MoveNext", kByReferenceRefusal},
                      RefusedFailureCase{"ByReferenceHoursNotWritten", true,
                                         "IEmployeePayment.put_Hours", kByReferenceRefusal},
                      RefusedFailureCase{"ByReferenceDefaultRateUnread", true,
                                         "IEmployeePayment.get_DefaultRate", kByReferenceRefusal},
                      RefusedFailureCase{"ByReferenceRateNotWritten", true,
                                         "IEmployeePayment.put_Rate", kByReferenceRefusal},
                      RefusedFailureCase{"ByReferenceNotStored", true, "IEmployee.Update",
                                         kByReferenceRefusal}),
    [](const ::testing::TestParamInfo<RefusedFailureCase>& caseInfo) {
        return caseInfo.param.name;
    });

struct StoppingFailureCase {
    const char* name;
    const char* operation;
    // How many matching calls succeed before the fault; with 1, the first write, made for the 77
    // line, still goes through.
    int skip;
    // What the store must hold afterwards, expressed as changes to the standard company.
    std::vector<Change> posted;
};

class StoppingFailureTest : public RunTest,
                            public ::testing::WithParamInterface<StoppingFailureCase> {};

// Lines posted before the failure stay posted; the error list comes first, then shutdown, the
// window closes and the failure's own text is shown.
TEST_P(StoppingFailureTest, EndsTheRunAfterShutdown) {
    const StoppingFailureCase& given = GetParam();
    // Debug is needed for the step messages whose order is checked below.
    writeSettings({{"Debug", "1"}});
    // The last field is -1 here against 1 in the refused cases, and the run stops at the first
    // failure instead of listing the line.
    faults->set(given.operation,
                StoreFault{payroll::kUnspecifiedError, "store trouble", given.skip, -1});

    // The first line is refused as unknown and the second posts to employee 77. With skip 1, the
    // third is where the write or store fails, and the fourth is never posted.
    const RunOutcome outcome = pass("999,1,1\r\n77,1,6\r\n123,1,5\r\n123,2,7\r\n");

    EXPECT_TRUE(outcome.stoppedByError);
    EXPECT_EQ(json(stored()), expected(given.posted));
    const QStringList errors = boxes(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // Only the end of the box is checked, so text placed before the fault's own wording does not
    // matter.
    EXPECT_TRUE(errors.first().endsWith("store trouble")) << errors.first().toStdString();
    const qsizetype shutdown = events.indexOf("message: About to shutdown");
    const qsizetype closed = events.indexOf("close window");
    const qsizetype shown = events.indexOf("error: " + errors.first());
    EXPECT_LT(shutdown, closed);
    EXPECT_LT(closed, shown);
    // Once the run has stopped, the end-of-file step message must not appear.
    EXPECT_FALSE(events.contains("message: Input file processed"));
}

// Without Debug the run's postings are made durable together, when the run stops: still those
// before the failure are kept.
TEST_P(StoppingFailureTest, WithoutDebugKeepsWhatWasPostedBeforeTheFailure) {
    const StoppingFailureCase& given = GetParam();
    faults->set(given.operation,
                StoreFault{payroll::kUnspecifiedError, "store trouble", given.skip, -1});

    const RunOutcome outcome = pass("999,1,1\r\n77,1,6\r\n123,1,5\r\n123,2,7\r\n");

    EXPECT_TRUE(outcome.stoppedByError);
    EXPECT_EQ(json(stored()), expected(given.posted));
}

// EmployeesNotRead fails while works numbers are read, and with skip 2 the store is expected to
// hold no posting at all.
INSTANTIATE_TEST_SUITE_P(
    Operations, StoppingFailureTest,
    ::testing::Values(
        StoppingFailureCase{"HoursNotWritten", "IEmployeePayment.put_Hours", 1, {{4, 0, 6, 8.5}}},
        StoppingFailureCase{"RateNotWritten", "IEmployeePayment.put_Rate", 1, {{4, 0, 6, 8.5}}},
        StoppingFailureCase{"EmployeeNotStored", "IEmployee.Update", 1, {{4, 0, 6, 8.5}}},
        StoppingFailureCase{"EmployeesNotRead", "IEmployee.get_WorksNumber", 2, {}}),
    [](const ::testing::TestParamInfo<StoppingFailureCase>& caseInfo) {
        return caseInfo.param.name;
    });

// The fault hits the first Update, so the run stops on the second line after the first was
// refused; the list of that refusal must appear before the window closes.
TEST_F(RunTest, ErrorListComesBeforeTheFailureThatEndedTheRun) {
    faults->set("IEmployee.Update", StoreFault{payroll::kUnspecifiedError, "store trouble", 0, -1});
    const RunOutcome outcome = pass("999,1,1\r\n123,1,5\r\n");
    EXPECT_EQ(outcome.refusedLines, QStringList{"Unable to Find Employee 999"});
    EXPECT_LT(events.indexOf("error list"), events.indexOf("close window"));
}

// ---- Runs that stop before anything is posted. ----

class StopTest;

struct StopCase {
    const char* name;
    // Applied to the test object before the run; null for cases whose only cause lies in the file.
    std::function<void(StopTest&)> arrange;
    QByteArray file;
    // The one error box expected, compared whole.
    QString message;
};

// Registry key under the current user that holds the run's settings.
const QString kSettingsKey = QString::fromLatin1(kLinkSettingsKey);
// wrongLibraryInstalled writes the program's path as this key's default value and its folder as
// Path.
const QString kAppPathsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PAYROLL.EXE";

// The helpers are public so StopCase functions can arrange a fault on the test object.
class StopTest : public RunTest, public ::testing::WithParamInterface<StopCase> {
public:
    // Deletes the whole settings key, so the run finds no settings at all.
    void settingsMissing() { registry.deleteKey(Hive::CurrentUser, kSettingsKey); }
    void setting(const QString& name, const RegistryValue& value) {
        registry.setValue(Hive::CurrentUser, kSettingsKey, name, value);
    }
    // Puts a program and a library file only a few bytes long in one folder and registers both
    // paths, so the run finds a library but not the expected one.
    void wrongLibraryInstalled() {
        const QString program = writeFile("sage/PAYROLL.EXE", "program");
        writeFile("sage/PaySdo320.dll", "too short");
        registry.createKey(Hive::LocalMachine, kAppPathsKey);
        registry.writeString(Hive::LocalMachine, kAppPathsKey, "", program);
        registry.writeString(Hive::LocalMachine, kAppPathsKey, "Path", path("sage"));
    }
};

// Every case must stop before the window is shown, still close it, and leave the store untouched.
TEST_P(StopTest, ShowsOneErrorAndPostsNothing) {
    const StopCase& given = GetParam();
    if (given.arrange) {
        given.arrange(*this);
    }

    const RunOutcome outcome = pass(given.file);

    EXPECT_TRUE(outcome.stoppedByError);
    EXPECT_EQ(boxes(MessageKind::Error), QStringList{given.message});
    EXPECT_FALSE(events.contains("show window"));
    EXPECT_TRUE(events.contains("close window"));
    EXPECT_EQ(json(stored()), expected({}));
}

// SettingOfWrongType stores EmpNoPos as a DWORD, and the box names that value. 65537 is above
// 65535, the most 16 bits hold, so it is refused as an integer, with the field quoted as written.
INSTANTIATE_TEST_SUITE_P(
    Checks, StopTest,
    ::testing::Values(
        StopCase{"SettingsMissing", &StopTest::settingsMissing, "123,1,5\r\n",
                 QString::fromLatin1(kDefaultSettingsAddedText)},
        StopCase{"SettingOfWrongType",
                 [](StopTest& test) { test.setting("EmpNoPos", RegistryValue::dword(0)); },
                 "123,1,5\r\n", "Error reading preferences\rInvalid data type for 'EmpNoPos'"},
        StopCase{"DatabaseMissing",
                 [](StopTest& test) {
                     test.setting("DBFile", RegistryValue::string("/nowhere/payroll.mdb"));
                 },
                 "123,1,5\r\n", "Database not found"},
        StopCase{"WrongLibraryInstalled", &StopTest::wrongLibraryInstalled, "123,1,5\r\n",
                 "Incorrect SDO DLL version"},
        // A bad line anywhere stops the run before the lines ahead of it are posted.
        StopCase{"BadHoursOnALaterLine", nullptr, "123,1,5\r\n123,2,--.--\r\n",
                 "'--.--' is not a valid floating point value"},
        StopCase{"RateOutsideSixteenBits", nullptr, "123,1,5\r\n123,65537,5\r\n",
                 "'65537' is not a valid integer value"}),
    [](const ::testing::TestParamInfo<StopCase>& caseInfo) { return caseInfo.param.name; });

// passPath lets the named file be absent; the box gives the path after a carriage return.
TEST_F(RunTest, MissingFileIsNamedInTheMessage) {
    const RunOutcome outcome = passPath(path("NONE.TXT"));
    EXPECT_TRUE(outcome.stoppedByError);
    EXPECT_EQ(boxes(MessageKind::Error),
              QStringList{"Input file does not exist.\r" + path("NONE.TXT")});
    EXPECT_FALSE(events.contains("show window"));
}

// A FIFO would hold the run at its open; a file beyond the bound would take memory without end.
TEST_F(RunTest, InputsThatCannotBeReadWhollyAreNamedBeforeAnythingIsPosted) {
    QDir().mkpath(path("folder"));
    // mkfifo returns 0 on success; the test cannot go on without the pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    QFile huge(path("HUGE.TXT"));
    // One byte over kMostExportFileBytes; resize extends the file without writing data into it.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(kMostExportFileBytes + 1));
    huge.close();
    struct Case {
        QString dataFile;
        QString database;
        QString message;
    };
    // Each case points either the input or the database at the pipe or the folder and keeps the
    // other valid, so each message can only come from the check on that one path.
    const Case cases[] = {
        {path("fifo"), storePath(), "Input file is not a regular file.\r" + path("fifo")},
        {path("folder"), storePath(), "Input file is not a regular file.\r" + path("folder")},
        {dataFile, path("fifo"), "Database is not a regular file.\r" + path("fifo")},
        {dataFile, path("folder"), "Database is not a regular file.\r" + path("folder")},
        {path("HUGE.TXT"), storePath(),
         "Cannot open file \"" + path("HUGE.TXT") + "\". It is larger than 16777216 bytes"},
    };
    writeFile("APAY.TXT", "123,1,5\r\n");
    for (const Case& given : cases) {
        SCOPED_TRACE(given.message.toStdString());
        // Boxes pile up over the loop, so only those shown from this point on are compared.
        const qsizetype shownBefore = boxes(MessageKind::Error).size();
        // DBFile is rewritten on each pass so an earlier database case does not carry over.
        writeSettings({{"DBFile", given.database.toUtf8().constData()}});
        const RunOutcome outcome = passPath(given.dataFile);
        EXPECT_TRUE(outcome.stoppedByError);
        EXPECT_EQ(boxes(MessageKind::Error).mid(shownBefore), QStringList{given.message});
    }
    // After all five stopped runs the company must still be untouched.
    EXPECT_EQ(json(stored()), expected({}));
}

// Deleting the key makes the run write its defaults, which are then read back through
// readRunSettings.
TEST_F(RunTest, MissingSettingsAreCreatedWithTheRunDefaults) {
    registry.deleteKey(Hive::CurrentUser, kSettingsKey);
    pass("123,1,5\r\n");
    const LinkSettings created = readRunSettings(registry);
    EXPECT_EQ(created.dbFile, "c:\\sage data\\sage payroll\\company_001\\paydata\\payroll.mdb");
    EXPECT_EQ(created.user, "MANAGER");
    EXPECT_TRUE(created.defaultRates);
}

// A password that is not hexadecimal makes the settings unreadable. Only the box's first line is
// checked, then that nothing was stored.
TEST_F(RunTest, UnreadableSettingsStopAfterTheirBox) {
    writeSettings({{"Password", "not hexadecimal"}});
    const RunOutcome outcome = pass("123,1,5\r\n");
    const QStringList errors = boxes(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith("Error reading preferences\r"));
    EXPECT_TRUE(outcome.stoppedByError);
    EXPECT_EQ(json(stored()), expected({}));
}

// ---- Connecting. ----

struct ConnectCase {
    const char* name;
    SettingValues settings;
    const char* failingOperation;  // null: none
    QString message;
};

class ConnectTest : public RunTest, public ::testing::WithParamInterface<ConnectCase> {};

// A failed connect shows its text after the window closes; there is nothing to shut down.
TEST_P(ConnectTest, ShowsTheConnectionFailure) {
    const ConnectCase& given = GetParam();
    writeSettings(given.settings);
    // Debug is switched on so the closing step messages appear as plain boxes.
    writeSettings({{"Debug", "1"}});
    if (given.failingOperation != nullptr) {
        // The fault uses the invalid clipboard format status together with its system text, so the
        // expected messages can quote that text.
        faults->set(given.failingOperation,
                    StoreFault{payroll::kInvalidClipboardFormat,
                               payroll::systemText(payroll::kInvalidClipboardFormat), 0, -1});
    }

    const RunOutcome outcome = pass("123,1,5\r\n");

    EXPECT_TRUE(outcome.stoppedByError);
    EXPECT_EQ(boxes(MessageKind::Error), QStringList{given.message});
    // The four closing step boxes are the only plain boxes: none of the connect or shutdown steps
    // of a full run appear.
    EXPECT_EQ(boxes(MessageKind::Plain),
              (QStringList{"About to close form", "Form Close entered", "Form closed",
                           "End of pass to payroll routine"}));
    EXPECT_EQ(json(stored()), expected({}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectTest,
    ::testing::Values(
        // A refused login leaves nobody logged in to ask for the last error: that failure
        // passes on unchanged and names the wrong user name or password.
        ConnectCase{"WrongPassword",
                    {{"Password", ""}},
                    nullptr,
                    "Unable to connect to Sage\rUsername or Password is Incorrect "
                    "(Invalid clipboard format)"},
        ConnectCase{"UnknownUser",
                    {{"User", "NOBODY"}},
                    nullptr,
                    "Unable to connect to Sage\rUsername or Password is Incorrect "
                    "(Invalid clipboard format)"},
        // After a login, even the wrong-login status is described by the last error.
        ConnectCase{"EmployeesUnavailable",
                    {},
                    "IConnection.GetEmployee",
                    "Unable to connect to Sage\r(Error! Could not connect to Sage\r"
                    "Code -2147221398 - Invalid clipboard format)"}),
    [](const ::testing::TestParamInfo<ConnectCase>& caseInfo) { return caseInfo.param.name; });

// Points DBFile at a file of plain text; the connect fails, and the code in the message is left
// unchecked.
TEST_F(RunTest, AFileThatIsNoCompanyCannotBeConnectedTo) {
    registry.writeString(Hive::CurrentUser, kSettingsKey, "DBFile",
                         writeFile("other.mdb", "not a company"));
    pass("123,1,5\r\n");
    const QStringList errors = boxes(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors.first().startsWith("Unable to connect to Sage\r(Error! Could not connect "
                                  "to Sage\rCode "));
}

// ---- Step messages, Cancel and closing the window. ----

TEST_F(RunTest, DebugShowsEveryStepInOrder) {
    writeSettings({{"Debug", "1"}});
    // The second line names an unknown employee, so the error list step appears between reading
    // and shutdown.
    pass("123,1,5\r\n999,1,6\r\n");

    // Lines are counted in one pass and read in another, which is why the count and the maximum
    // come before the file is opened. Each line read is shown without its line ending, and
    // employees are freed in store order, with AB12 and ab12 as separate entries.
    const QStringList expected = {
        "show window",
        "status Connecting to Sage",
        "message: Connected to Sage",
        "status Getting Employees",
        "message: Employee list built",
        "status Processing Employees",
        "message: About to count lines in " + dataFile,
        "message: 2 lines found",
        "maximum 2",
        "message: Opening Input File\r" + dataFile,
        "message: File Assigned",
        "message: File Reset",
        "message: String Read from file\r123,1,5",
        "message: String Read from file\r999,1,6",
        "error list",
        "message: Input file processed",
        "message: About to shutdown",
        "message: Shutdown entered",
        "message: About to free employee list",
        "message: Freeing Employee 123",
        "message: Freeing Employee AB12",
        "message: Freeing Employee ONeil",
        "message: Freeing Employee ab12",
        "message: Freeing Employee 77",
        "message: Freeing EmployeeList",
        "message: Disconnecting SDO",
        "message: Component Disconnected",
        "message: Shutdown complete",
        "message: About to close form",
        "message: Form Close entered",
        "close window",
        "message: Form closed",
        "message: End of pass to payroll routine",
    };
    EXPECT_EQ(events, expected);
}

// Without Debug, both the plain boxes and the message queue must stay empty.
TEST_F(RunTest, WithoutDebugNoStepMessageIsShown) {
    pass("123,1,5\r\n");
    EXPECT_EQ(boxes(MessageKind::Plain), QStringList());
    EXPECT_EQ(messages.shown().size(), 0);
}

struct CancelCase {
    const char* name;
    // Given the run while the fifth line is being posted.
    std::function<void(PassToSageRun&)> userAction;
};

class CancelTest : public RunTest, public ::testing::WithParamInterface<CancelCase> {};

// The user acts while line 5 of 10 is posted: lines 1 to 5 are posted, the rest not, and the run
// ends as usual.
TEST_P(CancelTest, DuringLineFiveOfTen) {
    writeSettings({{"Debug", "1"}});
    // Fires while the Debug box for the fifth line is up; that line still posts and the sixth is
    // never read.
    whileBoxIsUp = [this](const Message& message) {
        if (message.text == "String Read from file\r77,1,5") {
            GetParam().userAction(*run);
        }
    };

    const RunOutcome outcome = pass(
        "123,1,1\r\n123,2,2\r\n123,3,3\r\nAB12,1,4\r\n77,1,5\r\n"
        "AB12,2,6\r\nAB12,3,7\r\nONeil,1,8\r\nONeil,2,9\r\nONeil,3,10\r\n");

    // Both a Cancel click and a refused title-bar close count as cancelling.
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.stoppedByError);
    EXPECT_EQ(view.position(), 5);
    EXPECT_EQ(
        json(stored()),
        expected(
            {{0, 0, 1, 8.5}, {0, 1, 2, 12.75}, {0, 2, 3, 17}, {1, 0, 4, 8.5}, {4, 0, 5, 8.5}}));
    EXPECT_EQ(boxes(MessageKind::Error), QStringList());
    EXPECT_TRUE(events.contains("message: Shutdown complete"));
    EXPECT_TRUE(events.contains("close window"));
    EXPECT_FALSE(events.contains("message: String Read from file\rAB12,2,6"));
}

// Without Debug nothing of the run is seen until it ends; what was posted before the user acted
// is then kept.
TEST_P(CancelTest, WithoutDebugDuringLineFiveOfTen) {
    std::string seenWhilePosting;
    bool acted = false;
    // Acts at position 5 through the pending-messages hook, since without Debug there is no box to
    // wait on; at position 3 it also takes one snapshot of the store.
    messages.onProcessPendingMessages([this, &seenWhilePosting, &acted] {
        if (view.position() == 3 && seenWhilePosting.empty()) {
            seenWhilePosting = json(stored());
        }
        if (view.position() == 5 && !acted) {
            acted = true;
            GetParam().userAction(*run);
        }
    });

    const RunOutcome outcome = pass(
        "123,1,1\r\n123,2,2\r\n123,3,3\r\nAB12,1,4\r\n77,1,5\r\n"
        "AB12,2,6\r\nAB12,3,7\r\nONeil,1,8\r\nONeil,2,9\r\nONeil,3,10\r\n");

    EXPECT_TRUE(outcome.cancelled);
    // Three lines had been posted at the snapshot, yet the store still reads as untouched.
    EXPECT_EQ(seenWhilePosting, expected({}));
    EXPECT_EQ(
        json(stored()),
        expected(
            {{0, 0, 1, 8.5}, {0, 1, 2, 12.75}, {0, 2, 3, 17}, {1, 0, 4, 8.5}, {4, 0, 5, 8.5}}));
}

// The title-bar case only asks closeRequestedByUser, and its false answer keeps the window open;
// the CancelTest expectations treat that request as a cancel.
INSTANTIATE_TEST_SUITE_P(
    UserActions, CancelTest,
    ::testing::Values(CancelCase{"CancelButton", [](PassToSageRun& run) { run.CancelBtnClick(); }},
                      CancelCase{"TitleBarClose",
                                 [](PassToSageRun& run) {
                                     // The window stays until the run has finished with it.
                                     EXPECT_FALSE(run.closeRequestedByUser());
                                 }}),
    [](const ::testing::TestParamInfo<CancelCase>& caseInfo) { return caseInfo.param.name; });

// Cancelling at position 2 of 2 comes too late to stop anything, so the run reports itself as
// completed, not cancelled, with both lines stored.
TEST_F(RunTest, CancelDuringTheLastLineStillCompletesTheRun) {
    messages.onProcessPendingMessages([this] {
        if (view.position() == 2) {
            run->CancelBtnClick();
        }
    });
    const RunOutcome outcome = pass("123,1,1\r\n123,2,2\r\n");
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(json(stored()), expected({{0, 0, 1, 8.5}, {0, 1, 2, 12.75}}));
}

// Once the run is over, a close request is accepted, unlike in the TitleBarClose case.
TEST_F(RunTest, AfterTheRunTheWindowMayClose) {
    pass("123,1,1\r\n");
    EXPECT_TRUE(run->closeRequestedByUser());
}

}  // namespace
}  // namespace quelm::link::testing
