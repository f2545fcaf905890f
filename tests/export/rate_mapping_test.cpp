/*
 * Tests how the six rate codes and the zero-hours flag are loaded from and stored to the ini file
 * in a temporary windows folder. LoadRates fills the shared RateCodes and OutputZeroHours from the
 * Sage section, and StoreRates writes every key and then updates the same shared values.
 * checkRateCodes refuses a code that would split an export record, and isRateNumber tells whether
 * a code reads as a rate number. Each test begins with placeholder values, so any that stay
 * unchanged show that nothing was loaded or stored.
 */
#include "export/rate_mapping.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

#include <QDir>

namespace quelm::exporting {
namespace {

using Codes = std::array<QString, kRateCount>;

// Six codes from Latin-1 text, one per rate in rate order.
Codes codes(const char* a, const char* b, const char* c, const char* d, const char* e,
            const char* f) {
    return {QLatin1String(a), QLatin1String(b), QLatin1String(c),
            QLatin1String(d), QLatin1String(e), QLatin1String(f)};
}

// The mapping is process-wide: every test starts from something unlike the defaults.
class RateMappingTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // "x" and zero hours on differ from every value the tests expect, so any change shows up.
        RateCodes = codes("x", "x", "x", "x", "x", "x");
        OutputZeroHours = true;
    }
    // The lower-case path that the stored file is read back from.
    QString iniFile() const { return path(QStringLiteral("windows/quelm.ini")); }
};

TEST_F(RateMappingTest, WithoutASageSectionEachRateKeepsItsOwnNumber) {
    // With no Sage section, each rate falls back to its own number and zero hours are off.
    writeFile(QStringLiteral("windows/QUELM.INI"), "[Payroll]\r\nID=A\r\n");
    LoadRates();
    EXPECT_EQ(RateCodes, codes("1", "2", "3", "4", "5", "6"));
    EXPECT_FALSE(OutputZeroHours);
}

TEST_F(RateMappingTest, CodesAreCutToTwoCharactersAndAnEmptyCodeStaysEmpty) {
    // Keys match in any case, "123" is cut to "12", and blanks round " 12 " go away. An empty
    // Rate3 stays empty, the missing Rate4 takes "4", and the quotes round "7 " are dropped while
    // its inner blank is kept.
    writeFile(
        QStringLiteral("windows/quelm.ini"),
        "[sage]\r\nrate1=123\r\nRate2= 12 \r\nRate3=\r\nRate5=A\r\nRATE6=\"7 \"\r\nZeroHrs=1\r\n");
    LoadRates();
    EXPECT_EQ(RateCodes, codes("12", "12", "", "4", "A", "7 "));
    EXPECT_TRUE(OutputZeroHours);
}

TEST_F(RateMappingTest, StoringWritesEveryKeyAndKeepsTheRestOfTheFile) {
    writeFile(QStringLiteral("windows/quelm.ini"), "[Payroll]\r\nID=A\r\n[Sage]\r\nRate1=9\r\n");
    // The code is cut to two characters in both the shared table and the file. Rate1=9 is replaced
    // where it stands, the other keys follow it, and the Payroll section is untouched.
    StoreRates(codes("123", "2", "", "40", "5", "6"), true);
    EXPECT_EQ(RateCodes, codes("12", "2", "", "40", "5", "6"));
    EXPECT_TRUE(OutputZeroHours);
    EXPECT_EQ(readFile(iniFile()),
              QByteArray("[Payroll]\r\nID=A\r\n[Sage]\r\nRate1=12\r\nRate2=2\r\n"
                         "Rate3=\r\nRate4=40\r\nRate5=5\r\nRate6=6\r\n"
                         "ZeroHrs=1\r\n"));
    RateCodes = codes("x", "x", "x", "x", "x", "x");
    // Loading after a store gives back exactly what was stored.
    LoadRates();
    EXPECT_EQ(RateCodes, codes("12", "2", "", "40", "5", "6"));
    StoreRates(RateCodes, false);
    EXPECT_TRUE(readFile(iniFile()).endsWith("ZeroHrs=0\r\n"));
}

TEST_F(RateMappingTest, AFailedStoreLeavesTheTableAsItWas) {
    // A folder in place of the ini file makes the read fail, so nothing is stored.
    QDir(path(QStringLiteral("windows"))).mkdir(QStringLiteral("quelm.ini"));
    EXPECT_TRUE(quelm::testing::errorTextOf([] {
                    StoreRates(codes("1", "2", "3", "4", "5", "6"), false);
                }).startsWith(QLatin1String("Cannot read the ini file")));
    EXPECT_EQ(RateCodes, codes("x", "x", "x", "x", "x", "x"));
    EXPECT_TRUE(OutputZeroHours);
}

TEST_F(RateMappingTest, ACodeThatWouldSplitItsRecordIsRefusedBeforeAnyKeyIsWritten) {
    const QByteArray before = "[Sage]\r\nRate1=9\r\n";
    writeFile(QStringLiteral("windows/quelm.ini"), before);
    struct Case {
        Codes codes;
        int rate;
    };
    // The reported rate is the first one holding a bad character. "6," survives the cut to two
    // characters and is refused.
    const Case cases[] = {{codes("1", "2", "3", "4", "5", "6,"), 6},
                          {codes("1", ",", "3", "4", "5", "6"), 2},
                          {codes("1", "2", "3\r", "4", "5", "6"), 3},
                          {codes("Z", "\n1", "3", "4", "5", "6"), 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(quelm::testing::errorTextOf([&] { StoreRates(c.codes, true); }),
                  QStringLiteral("The payroll rate code of Quelm rate %1 holds a comma, carriage "
                                 "return or line feed, which would split its export record")
                      .arg(c.rate));
        // Both the file bytes and the shared table stay as they were after each refusal.
        EXPECT_EQ(readFile(iniFile()), before);
        EXPECT_EQ(RateCodes, codes("x", "x", "x", "x", "x", "x"));
    }
    // Only the two characters kept count: a break after them is cut away.
    EXPECT_NO_THROW(checkRateCodes(codes("12\n", "2", "3", "4", "5", "6")));
}

TEST(RateNumberTest, OneOrTwoDigitsAreWhatTheLinkReadsAsARate) {
    // One or two digits count as a rate number; a sign, a blank, a comma or a third character does
    // not.
    for (const char* code : {"1", "09", "99"}) {
        EXPECT_TRUE(isRateNumber(QLatin1String(code))) << code;
    }
    for (const char* code : {"", "123", "A", "1 ", " 1", "-1", "1,"}) {
        EXPECT_FALSE(isRateNumber(QLatin1String(code))) << code;
    }
}

}  // namespace
}  // namespace quelm::exporting
