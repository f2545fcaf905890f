/*
 * Checks how one line of the export becomes a works number, hours and rate number. ParseLine
 * splits the line at commas, drops quote and apostrophe characters, and then takes each field from
 * the given FieldPositions. The tables pin down which fields count as missing or zero and which
 * conversions fail, with the exact error text. readHours is checked against the system decimal
 * separator, including under real comma locales set through setlocale. splitFields is checked on
 * its own for the number of fields it returns.
 */
#include "link/line_parser.h"

#include "common/error.h"
#include "common/format_settings.h"
#include "tests/link/case_names.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace quelm::link {
namespace {

using quelm::link::testing::PrintTo;
using quelm::testing::errorTextOf;

// One row of the table; name becomes the gtest case name, so it must be unique and usable as an
// identifier.
struct ParseCase {
    const char* name;
    QString line;
    FieldPositions positions;
    QString worksNumber;
    double hours;
    std::int16_t rateNumber;
};

class ParseLineTest : public ::testing::TestWithParam<ParseCase> {};

// All three outputs are compared on every row; hours use EXPECT_DOUBLE_EQ so that a value read
// from text, such as 37.50, may differ from the literal in its last bits.
TEST_P(ParseLineTest, TakesEachFieldFromItsPosition) {
    const ParseCase& given = GetParam();
    const ParsedLine parsed = ParseLine(given.line, given.positions);
    EXPECT_EQ(parsed.worksNumber, given.worksNumber);
    EXPECT_DOUBLE_EQ(parsed.hours, given.hours);
    EXPECT_EQ(parsed.rateNumber, given.rateNumber);
}

// Members are, in order, the works number, hours and rate positions. RateFromFourthField shows
// this: with {0, 2, 3}, the line "A,x,10,3" gives works A, hours 10 from field 2 and rate 3 from
// field 3.
const FieldPositions kDefaults{0, 2, 1};

// QuotesDoNotProtectCommas traces the split: the quotes are dropped and "12,3",1,4 becomes the
// fields 12, 3, 1, 4, so the rate is 3 and the hours are 1. Fields that are absent or empty read
// as an empty string or 0, and so does a negative position. Blanks stay in the works number, are
// trimmed around the hours, and are allowed only before the rate.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLineTest,
    ::testing::Values(
        ParseCase{"Plain", "123,1,37.5", kDefaults, "123", 37.5, 1},
        ParseCase{"DoubleQuoted", "\"123\",\"1\",\"37.50\"", kDefaults, "123", 37.5, 1},
        ParseCase{"ApostropheDropped", "O'Neil,2,8", kDefaults, "ONeil", 8, 2},
        ParseCase{"QuotesDoNotProtectCommas", "\"12,3\",1,4", kDefaults, "12", 1, 3},
        ParseCase{"TwoFields", "12,3", kDefaults, "12", 0, 3},
        ParseCase{"OneField", "12", kDefaults, "12", 0, 0},
        ParseCase{"EmptyLine", "", kDefaults, "", 0, 0},
        ParseCase{"EmptyFieldsAreZero", "7,,", kDefaults, "7", 0, 0},
        ParseCase{"BlanksKeptInWorksNumber", " 7 ,1,2", kDefaults, " 7 ", 2, 1},
        ParseCase{"BlanksAroundHours", "7,1,  2.25 ", kDefaults, "7", 2.25, 1},
        ParseCase{"LeadingBlanksInRate", "7,  4,1", kDefaults, "7", 1, 4},
        ParseCase{"SignedNumbers", "7,-2,-1.5", kDefaults, "7", -1.5, -2},
        ParseCase{"RateFromFourthField", "A,x,10,3", FieldPositions{0, 2, 3}, "A", 10, 3},
        ParseCase{"PositionsRearranged", "5.5,9,W1", FieldPositions{2, 0, 1}, "W1", 5.5, 9},
        ParseCase{"PositionBeyondLine", "W1,2,3", FieldPositions{5, 6, 7}, "", 0, 0},
        ParseCase{"NegativePositionIsMissing", "W1,2,3", FieldPositions{-1, 2, 1}, "", 3, 2},
        ParseCase{"RateAtSixteenBitLimits", "W,32767,1", kDefaults, "W", 1, 32767},
        ParseCase{"RateAtLowerLimit", "W,-32768,1", kDefaults, "W", 1, -32768}),
    [](const ::testing::TestParamInfo<ParseCase>& caseInfo) { return caseInfo.param.name; });

// The message is the whole error text expected from the failing conversion, quotes around the
// field included.
struct BadFieldCase {
    const char* name;
    QString line;
    QString message;
};

class BadFieldTest : public ::testing::TestWithParam<BadFieldCase> {};

// errorTextOf runs the lambda and returns the text of the error it raised; the lambda captures
// this so it can reach GetParam.
TEST_P(BadFieldTest, FailsWithTheConversionText) {
    EXPECT_EQ(errorTextOf([this] { ParseLine(GetParam().line, kDefaults); }), GetParam().message);
}

// The rate must fit 16 bits signed: 32768 and -32769 are refused, and 65537 is refused rather than
// wrapped to 1. An hours value that overflows a double (1e999) is refused rather than read as
// infinity. A trailing blank after the rate is refused, unlike leading ones.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadFieldTest,
    ::testing::Values(
        BadFieldCase{"HoursNotANumber", "1,1,--.--", "'--.--' is not a valid floating point value"},
        BadFieldCase{"HoursWithInnerBlank", "1,1,1 000",
                     "'1 000' is not a valid floating point value"},
        BadFieldCase{"HoursWithText", "1,1,7.5h", "'7.5h' is not a valid floating point value"},
        BadFieldCase{"HoursInfinite", "1,1,1e999", "'1e999' is not a valid floating point value"},
        BadFieldCase{"RateNotAnInteger", "1,1.5,2", "'1.5' is not a valid integer value"},
        BadFieldCase{"RateWithTrailingBlank", "1,1 ,2", "'1 ' is not a valid integer value"},
        BadFieldCase{"RateAboveSixteenBits", "1,32768,2", "'32768' is not a valid integer value"},
        BadFieldCase{"RateWrappingToOne", "1,65537,2", "'65537' is not a valid integer value"},
        BadFieldCase{"RateBelowSixteenBits", "1,-32769,2", "'-32769' is not a valid integer value"},
        BadFieldCase{"RateBeyondAnyInteger", "1,99999999999999999999,2",
                     "'99999999999999999999' is not a valid integer value"}),
    [](const ::testing::TestParamInfo<BadFieldCase>& caseInfo) { return caseInfo.param.name; });

// The export writes a full stop under every locale; a system separator other than the comma
// that splits the fields is read too.
TEST(ReadHoursTest, TakesAFullStopAlwaysAndTheSystemSeparatorWhereItIsNoFieldSeparator) {
    // U+066B, the Arabic decimal separator, stands in for a system separator that is neither the
    // full stop nor the comma.
    const QChar arabic(0x066B);
    const struct {
        QString field;
        QChar systemSeparator;
        std::optional<double> hours;  // nullopt: refused
    } cases[] = {
        {"37.5", QLatin1Char('.'), 37.5},
        {"039.50", QLatin1Char(','), 39.5},
        {".5", QLatin1Char(','), 0.5},
        {" 7.125 ", QLatin1Char(','), 7.125},
        {QString("37") + arabic + "5", arabic, 37.5},
        {"37.5", arabic, 37.5},
        {"37,5", QLatin1Char(','), std::nullopt},  // a comma cannot have come from one field
        {"37,5", QLatin1Char('.'), std::nullopt},
        {QString("1.2") + arabic + "5", arabic, std::nullopt},
        {"1..5", QLatin1Char(','), std::nullopt},
    };
    // A full stop is always taken. The system separator is taken only when it is not the comma,
    // since a comma would already have split the field. "37,5" is therefore refused under both
    // separators, and a field that mixes both marks is refused as well.
    for (const auto& given : cases) {
        SCOPED_TRACE(given.field.toStdString() + " with " +
                     QString(given.systemSeparator).toStdString());
        if (given.hours) {
            EXPECT_DOUBLE_EQ(readHours(given.field, given.systemSeparator), *given.hours);
        } else {
            EXPECT_EQ(errorTextOf([&] { readHours(given.field, given.systemSeparator); }),
                      "'" + given.field + "' is not a valid floating point value");
        }
    }
}

// A line of the export read under the locales whose decimal separator is a comma, as the
// programs read it once Qt has taken the locale from the environment.
TEST(ReadHoursTest, ALineOfTheExportIsReadUnderACommaLocale) {
    // The locale name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(name);
        // setlocale leaves the locale unchanged when it returns null, so skipping here needs no
        // restore; GTEST_SKIP also ends the loop over the remaining locales.
        if (std::setlocale(LC_NUMERIC, name) == nullptr) {
            GTEST_SKIP() << "no locale " << name << " here: scripts/setup generates it";
        }
        const QChar separator = systemDecimalSeparator();
        ParsedLine parsed;
        const QString error = errorTextOf([&] { parsed = ParseLine("1001,1,039.50", kDefaults); });
        // The original numeric locale is restored before any check, so the tests that follow run
        // under it whatever the outcome here.
        std::setlocale(LC_NUMERIC, before.c_str());
        EXPECT_EQ(separator, QLatin1Char(','));
        EXPECT_EQ(error, quelm::testing::kNoError);
        EXPECT_DOUBLE_EQ(parsed.hours, 39.5);
    }
}

// n commas always give n+1 fields, so an empty line is one empty field; quote characters and
// apostrophes vanish without splitting.
TEST(SplitFieldsTest, NCommasGiveNPlusOneFields) {
    EXPECT_EQ(splitFields(""), QStringList{""});
    EXPECT_EQ(splitFields(",,"), (QStringList{"", "", ""}));
    EXPECT_EQ(splitFields("a'b\"c,d"), (QStringList{"abc", "d"}));
}

}  // namespace
}  // namespace quelm::link
