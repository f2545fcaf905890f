/*
 * Checks how the export engine reads Quelm's stored tables: clocking dates in text and day-number
 * forms, and values it must refuse. StoredDataTest deletes one table file from the fixture's data
 * folder and rebuilds it from the test's rows. The parameterised suites run each case through that
 * replacement, then call Execute or runExport. They check the hours counted, the exact error text,
 * and that an earlier APAY.TXT survives byte for byte with no progress window shown. A table file
 * truncated to 4096 bytes must raise a db::EngineError naming the file.
 */
#include "common/error.h"
#include "export/quelm_export_tables.h"
#include "export/rate_mapping.h"
#include "platform/db/engine_error.h"
#include "tests/export/export_fixture.h"

#include <QFile>

#include <limits>

// How the engine reads what Quelm stored: every form of a clocking date, and the rows and
// values it refuses rather than export a wrong figure.
namespace quelm::exporting::testing {
namespace {

// Hours are stored as seconds, so one stored hour is 3600 and Hours[0] reads 3600 for it.
constexpr int kHour = 3600;

// Builds one dlyrates row of 14 values in which only Rate1 (third) and AbsRate1 (ninth) are set
// and the other rate and absence fields are zero; the refused cases rely on these positions to
// name Rate1 and AbsRate1.
QVariantList dailyRow(const QVariant& reference, const QVariant& date, const QVariant& rate1,
                      const QVariant& absence1 = 0) {
    QVariantList row{reference, date, rate1, 0, 0, 0, 0, 0, absence1, 0, 0, 0, 0, 0};
    return row;
}

// The fixture's data folder with one of its tables replaced by the test's own rows.
class StoredDataTest : public ExportTest {
protected:
    // The old file is removed first so that makeTable writes the table afresh rather than into the
    // fixture's copy.
    void replaceTable(const QString& name, const db::TableDefinition& definition,
                      const QList<QVariantList>& rows) {
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("data/%1.db").arg(name))));
        makeTable(name, definition, rows);
    }
};

// `stored` goes into the date column as text or as a day number; `counted` says whether the hour
// must reach Hours[0] for the range from..to.
struct DateCase {
    const char* name;
    QVariant stored;
    QDate from;
    QDate to;
    bool counted;
};

// Lets gtest print a case by its name when a check fails.
void PrintTo(const DateCase& dateCase, std::ostream* stream) {
    *stream << dateCase.name;
}

class ClockingDateTest : public StoredDataTest, public ::testing::WithParamInterface<DateCase> {};

// Straight per day: one hour stored for employee reference 10 ("  AB 12", group 1).
TEST_P(ClockingDateTest, CountsTheRecordForItsDay) {
    const DateCase& dateCase = GetParam();
    replaceTable(QStringLiteral("dlyrates"), dailyRatesTable(),
                 {dailyRow(10, dateCase.stored, kHour)});
    addGroup(1);
    engine = makeEngine(path(QStringLiteral("out")));
    TExportRequest asked = request();
    asked.FromDate = dateCase.from;
    asked.ToDate = dateCase.to;
    // Execute returns false when the export succeeded.
    ASSERT_FALSE(engine->Execute({groups.front().get()}, asked));
    // Index 1 in the engine's query order is reference 10, which the assertion below confirms
    // before the hours are read.
    const TEmpListObj& employee = engine->employees().at(1);
    ASSERT_EQ(employee.EmployeeRef, 10);
    EXPECT_EQ(employee.Hours[0], dateCase.counted ? kHour : 0);
}

// Both ends are inclusive: a record at 00:00:01 on the 3rd and one at 23:59:59 on the 16th both
// count.
const QDate kFirst(2024, 4, 3);
const QDate kLast(2024, 4, 16);

// Day numbers count from 30/12/1899 as day 0, so 45385 is 03/04/2024, 45398 is 16/04/2024 and
// 45399 is 17/04/2024. The two negative cases require the day to be cut toward zero: flooring
// would turn -0.5 into 29/12 and count it, and -1.25 into 28/12 and miss it.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, ClockingDateTest,
    ::testing::Values(
        DateCase{"Date", QStringLiteral("2024-04-16"), kFirst, kLast, true},
        DateCase{"DateAndTime", QStringLiteral("2024-04-16 08:00:00"), kFirst, kLast, true},
        DateCase{"DateTAndTime", QStringLiteral("2024-04-16T23:59:59"), kFirst, kLast, true},
        DateCase{"DateTimeAndFraction", QStringLiteral("2024-04-16T08:00:00.250"), kFirst, kLast,
                 true},
        DateCase{"FirstDayWithTime", QStringLiteral("2024-04-03 00:00:01"), kFirst, kLast, true},
        DateCase{"DayNumber", 45398, kFirst, kLast, true},
        DateCase{"DayNumberWithTime", 45398.75, kFirst, kLast, true},
        DateCase{"FirstDayNumber", 45385.0, kFirst, kLast, true},
        // Days outside the range, whatever their form.
        DateCase{"DayAfterWithTime", QStringLiteral("2024-04-17 00:00:00"), kFirst, kLast, false},
        DateCase{"DayBeforeWithTime", QStringLiteral("2024-04-02T23:59:59"), kFirst, kLast, false},
        DateCase{"DayNumberAfter", 45399, kFirst, kLast, false},
        DateCase{"DayNumberBeforeWithTime", 45384.99, kFirst, kLast, false},
        // Before day 0 the fraction is still the time: -1.25 is 29/12/1899 06:00, -0.5 is
        // 30/12/1899 12:00.
        DateCase{"BeforeDayZeroWithTime", -1.25, QDate(1899, 12, 29), QDate(1899, 12, 29), true},
        DateCase{"DayZeroWithTime", -0.5, QDate(1899, 12, 29), QDate(1899, 12, 29), false}),
    [](const ::testing::TestParamInfo<DateCase>& testCase) { return testCase.param.name; });

// A number that would write its record as another one, or become '?' and so match another
// employee, stops the export before anything is written, naming every such employee.
TEST_F(StoredDataTest, RefusesEmployeeNumbersTheFileCannotCarry) {
    // '1002' is accepted, and so is 'Zoë €', because both ë and € exist in Windows-1252. The
    // message lists the refused numbers in table row order (references 30, 20, 40), not in order
    // of reference.
    replaceTable(QStringLiteral("emdetail"), employeeDetailTable(),
                 {{30, QStringLiteral("1001,2,99"), 1},
                  {10, QStringLiteral("1002"), 1},
                  {20, QStringLiteral("A\r\nB"), 1},
                  {40, QStringLiteral("Ж1"), 1},
                  {90, QStringLiteral("Zoë €"), 1}});
    addGroup(1);
    // Kept as the earlier export so that the test can prove a refused export leaves it untouched.
    const QByteArray previous = "old,1,001.00\r\n";
    writeFile(QStringLiteral("out/APAY.TXT"), previous);

    // runExport returns true when the export did not produce a file.
    EXPECT_TRUE(runExport({1}));
    // Lines of the message are separated by a bare carriage return, and a CR LF inside a number is
    // shown as <CR><LF>.
    EXPECT_EQ(messages.texts(MessageKind::Error),
              QStringList{QString::fromUtf8(
                  "The payroll export file cannot carry these employee numbers:"
                  "\rEmployee number '1001,2,99' (reference 30) holds a comma, a carriage return "
                  "or a line feed."
                  "\rEmployee number 'A<CR><LF>B' (reference 20) holds a comma, a carriage return "
                  "or a line feed."
                  "\rEmployee number 'Ж1' (reference 40) holds a character that Windows-1252 "
                  "cannot hold."
                  "\rCorrect them in Quelm and export again. Nothing was written.")});
    // A refused export must not also report "Payroll Export File Created".
    EXPECT_TRUE(messages.texts(MessageKind::Information).isEmpty());
    EXPECT_EQ(readFile(outputFile()), previous);
}

TEST_F(ExportTest, TwoRatesOnOneCodeWriteOneRecordOfTheirSum) {
    // Index 2 is rate 3; mapping it to code "1" makes its hours add into code 1's record instead
    // of producing a record of their own.
    RateCodes[2] = QStringLiteral("1");  // rate 3, an absence of 7.5 h for "1024", joins rate 1
    addGroup(1);
    ASSERT_FALSE(runExport({1}));
    const QByteArray file = readFile(outputFile());
    EXPECT_TRUE(file.startsWith("1024,1,024.00\r\n1024,2,004.00\r\n")) << file.toStdString();
    // Exactly two "1024," records: one for code 1 with the two rates summed, one for code 2.
    EXPECT_EQ(file.count("1024,"), 2);
    // Each record ends in CR LF, so the count of line ends must equal the records the engine
    // reports.
    EXPECT_EQ(engine->recordsWritten(), file.count("\r\n"));
}

// An empty `employees` or `days` list keeps the fixture's own table of that kind.
struct RefusedCase {
    const char* name;
    QList<QVariantList> employees;
    QList<QVariantList> days;
    const char* error;
};

void PrintTo(const RefusedCase& refused, std::ostream* stream) {
    *stream << refused.name;
}

class RefusedDataTest : public StoredDataTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each stops the export with the row named, before the file is touched.
TEST_P(RefusedDataTest, StopsTheExportNamingTheRow) {
    const RefusedCase& refused = GetParam();
    if (!refused.employees.isEmpty()) {
        replaceTable(QStringLiteral("emdetail"), employeeDetailTable(), refused.employees);
    }
    if (!refused.days.isEmpty()) {
        replaceTable(QStringLiteral("dlyrates"), dailyRatesTable(), refused.days);
    }
    addGroup(1);
    const QByteArray previous = "old,1,001.00\r\n";
    writeFile(QStringLiteral("out/APAY.TXT"), previous);
    try {
        runExport({1});
        // Reached only if runExport returned instead of throwing the refusal.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(refused.error));
    }
    EXPECT_EQ(readFile(outputFile()), previous);
    // No progress window means the refusal came during loading, before any record was written.
    EXPECT_FALSE(view.calls.contains(QStringLiteral("progress")));
}

// 2^32 is 4294967296, so k32 + 10 gives the 4294967306 named in the expected message.
const qint64 k32 = qint64{1} << 32;
const qint64 kMost64 = std::numeric_limits<qint64>::max();

// The two 64-bit cases differ only in the second record's date. Two records on the same date
// overflow while adding up that day, and the message names the date. Records on different dates
// overflow in the employee's total, and the message names the employee number instead.
INSTANTIATE_TEST_SUITE_P(
    ByHand, RefusedDataTest,
    ::testing::Values(
        RefusedCase{"BlankReference",
                    {{10, QStringLiteral("1"), 1}, {QVariant(), QStringLiteral("2"), 1}},
                    {},
                    "emdetail, row 2: EmployeeRef is blank. Correct it in Quelm and export "
                    "again."},
        // 2^32 + 10 cut to 32 bits would be reference 10.
        RefusedCase{"ReferenceBeyond32Bits",
                    {{10, QStringLiteral("1"), 1}, {k32 + 10, QStringLiteral("2"), 1}},
                    {},
                    "emdetail, row 2: EmployeeRef 4294967306 is beyond a 32-bit number. Correct "
                    "it in Quelm and export again."},
        RefusedCase{"ReferenceAsText",
                    {{QStringLiteral("ten"), QStringLiteral("1"), 1}},
                    {},
                    "emdetail, row 1: 'ten' is not a valid value for the field EmployeeRef. "
                    "Correct it in Quelm and export again."},
        RefusedCase{"ReferenceTwice",
                    {{10, QStringLiteral("1"), 1},
                     {20, QStringLiteral("2"), 1},
                     {10, QStringLiteral("3"), 1}},
                    {},
                    "emdetail: employees '1' and '3' have the same EmployeeRef 10, so each would "
                    "be paid the other's hours too. Correct it in Quelm and export again."},
        RefusedCase{"TextInARateField",
                    {},
                    {dailyRow(10, QStringLiteral("2024-04-05"), QStringLiteral("12x"))},
                    "dlyrates.db: the record of employee reference 10 dated '2024-04-05' cannot "
                    "be read: '12x' is not a valid value for the field Rate1"},
        RefusedCase{"TextInAnAbsenceField",
                    {},
                    {dailyRow(10, QStringLiteral("2024-04-05"), 0, QStringLiteral("abc"))},
                    "dlyrates.db: the record of employee reference 10 dated '2024-04-05' cannot "
                    "be read: 'abc' is not a valid value for the field AbsRate1"},
        // Ten thousand million hours need eleven characters; cut to ten they would be a tenth.
        RefusedCase{"TotalBeyondTheHoursField",
                    {},
                    {dailyRow(10, QStringLiteral("2024-04-05"), qint64{36000000000000})},
                    "Employee '  AB 12' (reference 10), payroll rate code '1': An hours total of "
                    "36000000000000 seconds is more than the 10 characters of the hours field "
                    "can hold."},
        // Two records of a day whose sum does not fit 64 bits.
        RefusedCase{"DayBeyond64Bits",
                    {},
                    {dailyRow(10, QStringLiteral("2024-04-05"), kMost64),
                     dailyRow(10, QStringLiteral("2024-04-05"), 7 * kHour)},
                    "Employee reference 10: the seconds of Quelm rate 1 on 05/04/2024 add up "
                    "beyond what can be counted."},
        // Two days that each fit but whose total does not.
        RefusedCase{"TotalBeyond64Bits",
                    {},
                    {dailyRow(10, QStringLiteral("2024-04-05"), kMost64),
                     dailyRow(10, QStringLiteral("2024-04-06"), 7 * kHour)},
                    "Employee '  AB 12' (reference 10): the seconds of Quelm rate 1 add up beyond "
                    "what can be counted."}),
    [](const ::testing::TestParamInfo<RefusedCase>& testCase) { return testCase.param.name; });

// A table file cut short is named, not taken for a table without the employees or their days.
TEST_F(StoredDataTest, ATableCutShortIsNamed) {
    addGroup(1);
    for (const char* name : {"emdetail", "dlyrates"}) {
        // The absolute path, used to check that the error names the file.
        const QString file = path(QStringLiteral("data/%1.db").arg(QLatin1String(name)));
        const QByteArray whole = readFile(file);
        // Keeps only the first 4096 bytes, so the database engine meets a file cut short.
        writeFile(QStringLiteral("data/%1.db").arg(QLatin1String(name)), whole.left(4096));
        try {
            runExport({1});
            ADD_FAILURE() << name << ": no error";
        } catch (const db::EngineError& error) {
            EXPECT_TRUE(error.text().contains(file + QStringLiteral(": "))) << error.what();
            EXPECT_TRUE(error.text().contains(QLatin1String("malformed"))) << error.what();
        }
        // Restores the whole table so that the next iteration breaks only the other table.
        writeFile(QStringLiteral("data/%1.db").arg(QLatin1String(name)), whole);
        // Neither broken table may leave an APAY.TXT behind.
        EXPECT_FALSE(QFile::exists(outputFile()));
    }
}

}  // namespace
}  // namespace quelm::exporting::testing
