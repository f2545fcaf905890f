#include "export/rate_mapping.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

#include <QDir>

namespace quelm::exporting {
namespace {

using Codes = std::array<QString, kRateCount>;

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
        RateCodes = codes("x", "x", "x", "x", "x", "x");
        OutputZeroHours = true;
    }
    QString iniFile() const { return path(QStringLiteral("windows/quelm.ini")); }
};

TEST_F(RateMappingTest, WithoutASageSectionEachRateKeepsItsOwnNumber) {
    writeFile(QStringLiteral("windows/QUELM.INI"), "[Payroll]\r\nID=A\r\n");
    LoadRates();
    EXPECT_EQ(RateCodes, codes("1", "2", "3", "4", "5", "6"));
    EXPECT_FALSE(OutputZeroHours);
}

TEST_F(RateMappingTest, CodesAreCutToTwoCharactersAndAnEmptyCodeStaysEmpty) {
    writeFile(
        QStringLiteral("windows/quelm.ini"),
        "[sage]\r\nrate1=123\r\nRate2= 12 \r\nRate3=\r\nRate5=A\r\nRATE6=\"7 \"\r\nZeroHrs=1\r\n");
    LoadRates();
    EXPECT_EQ(RateCodes, codes("12", "12", "", "4", "A", "7 "));
    EXPECT_TRUE(OutputZeroHours);
}

TEST_F(RateMappingTest, StoringWritesEveryKeyAndKeepsTheRestOfTheFile) {
    writeFile(QStringLiteral("windows/quelm.ini"), "[Payroll]\r\nID=A\r\n[Sage]\r\nRate1=9\r\n");
    StoreRates(codes("123", "2", "", "40", "5", "6"), true);
    EXPECT_EQ(RateCodes, codes("12", "2", "", "40", "5", "6"));
    EXPECT_TRUE(OutputZeroHours);
    EXPECT_EQ(readFile(iniFile()),
              QByteArray("[Payroll]\r\nID=A\r\n[Sage]\r\nRate1=12\r\nRate2=2\r\n"
                         "Rate3=\r\nRate4=40\r\nRate5=5\r\nRate6=6\r\n"
                         "ZeroHrs=1\r\n"));
    RateCodes = codes("x", "x", "x", "x", "x", "x");
    LoadRates();
    EXPECT_EQ(RateCodes, codes("12", "2", "", "40", "5", "6"));
    StoreRates(RateCodes, false);
    EXPECT_TRUE(readFile(iniFile()).endsWith("ZeroHrs=0\r\n"));
}

TEST_F(RateMappingTest, AFailedStoreLeavesTheTableAsItWas) {
    QDir(path(QStringLiteral("windows"))).mkdir(QStringLiteral("quelm.ini"));
    EXPECT_TRUE(quelm::testing::errorTextOf([] {
                    StoreRates(codes("1", "2", "3", "4", "5", "6"), false);
                }).startsWith(QLatin1String("Cannot read the ini file")));
    EXPECT_EQ(RateCodes, codes("x", "x", "x", "x", "x", "x"));
    EXPECT_TRUE(OutputZeroHours);
}

}  // namespace
}  // namespace quelm::exporting
