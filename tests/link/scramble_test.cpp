/*
 * Tests the text scrambler and the machine's scramble key setting. Known answers worked by hand
 * fix the seed prefix, the modulus 255 and the key cycling after ten characters. Round trips cover
 * every code from 1 to 255 at every seed, and repeated scrambling must draw new seeds. Further
 * cases fix how unscrambling treats mode letters, letter case, stray digits and text that is not
 * hex. The key read from the registry falls back to the built-in one and must be exactly ten
 * printable ASCII characters.
 */
#include "link/scramble.h"
#include "common/error.h"
#include "common/windows1252.h"
#include "platform/registry/registry.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

#include <QRegularExpression>

#include <set>

namespace quelm {
namespace {

using testing::errorTextOf;

const QString kKey = QStringLiteral("ABCDEFGHIJ");  // codes 0x41 to 0x4A

// Mode "D" unscrambles. The tests scramble either with mode "E", which draws a seed, or with
// scrambleWithSeed, which takes a fixed one.
QString unscrambled(const QString& text, const QString& key = kKey) {
    return ScrambleText(QStringLiteral("D"), text, key);
}

struct KnownAnswer {
    const char* what;
    int seed;
    QString text;
    QString scrambled;
};

// Worked by hand: v = ((previous + code) mod 255) xor key code, previous starting at the seed.
TEST(ScrambleTextTest, ScramblesAsWorkedByHand) {
    // The previous value is the last scrambled byte, not the sum. For "ab" with seed 0x10: (0x10 +
    // 0x61) ^ 0x41 = 0x30, then (0x30 + 0x62) ^ 0x42 = 0xD0, giving "1030D0" behind the two seed
    // digits.
    const std::vector<KnownAnswer> answers = {
        {"empty", 0x3C, QString(), QStringLiteral("3C")},
        {"two characters", 0x10, QStringLiteral("ab"), QStringLiteral("1030D0")},
        // 0xF0 + 0x20 = 0x110 is 0x11 modulo 255 (it would be 0x10 modulo 256); 0x11 ^ 0x41.
        {"modulus 255", 0xF0, QStringLiteral(" "), QStringLiteral("F050")},
        // 0xFF + 0xFF = 0x1FE is 0 modulo 255; 0 ^ 0x41.
        {"character 255 after 255", 0xFF, QStringLiteral("\u00FF"), QStringLiteral("FF41")},
        // The eleventh character takes the first key character again: (0x13 + 1) ^ 0x41.
        {"key cycles after ten", 0x00, QString(11, QChar(0x01)),
         QStringLiteral("004003470C480F5710581355")},
    };
    for (const KnownAnswer& answer : answers) {
        EXPECT_EQ(scrambleWithSeed(answer.text, kKey, answer.seed), answer.scrambled)
            << answer.what;
        EXPECT_EQ(unscrambled(answer.scrambled), answer.text) << answer.what;
    }
}

TEST(ScrambleTextTest, EveryCharacterFrom1To255SurvivesEverySeed) {
    QByteArray upwards;
    QByteArray downwards;
    // Code 0 is left out. Both orders are used so that each code follows a different previous
    // value in each text.
    for (int code = 1; code <= 255; ++code) {
        upwards.append(static_cast<char>(code));
        downwards.prepend(static_cast<char>(code));
    }
    for (const QString& text : {fromWindows1252(upwards), fromWindows1252(downwards)}) {
        for (int seed = 0; seed <= 255; ++seed) {
            ASSERT_EQ(unscrambled(scrambleWithSeed(text, kKey, seed)), text) << "seed " << seed;
        }
    }
}

TEST(ScrambleTextTest, EachScramblingDrawsANewSeed) {
    // "secret" has six characters, so the result is two seed digits plus twelve, all upper-case
    // hex.
    const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]{14}$"));
    std::set<QString> texts;
    for (int i = 0; i < 20; ++i) {
        const QString scrambled = ScrambleText(QStringLiteral("E"), QStringLiteral("secret"), kKey);
        EXPECT_TRUE(upperHex.match(scrambled).hasMatch()) << scrambled.toStdString();
        EXPECT_EQ(unscrambled(scrambled), QStringLiteral("secret"));
        texts.insert(scrambled);
    }
    // Only asks for more than one distinct text among twenty, so a seed repeated by chance does
    // not fail it.
    EXPECT_GT(texts.size(), 1u);
}

TEST(ScrambleTextTest, UnscramblingEdgeCases) {
    const QString scrambled = scrambleWithSeed(QStringLiteral("pass"), kKey, 0xAB);
    struct Case {
        const char* what;
        QString mode;
        QString text;
        QString expected;
    };
    // Two digits alone are just the seed and give an empty text, and lower-case hex is accepted. A
    // trailing odd character is dropped unread. Only the exact letters "D" and "E" are modes, and
    // any other mode, empty included, yields an empty string instead of throwing.
    const std::vector<Case> cases = {
        {"seed digits only", QStringLiteral("D"), QStringLiteral("7F"), QString()},
        {"lower-case digits", QStringLiteral("D"), scrambled.toLower(), QStringLiteral("pass")},
        {"trailing odd digit ignored", QStringLiteral("D"), scrambled + QLatin1Char('Z'),
         QStringLiteral("pass")},
        {"mode is case-sensitive", QStringLiteral("d"), scrambled, QString()},
        {"unknown mode", QStringLiteral("X"), scrambled, QString()},
        {"unknown mode scrambling", QStringLiteral("e"), QStringLiteral("pass"), QString()},
        {"empty mode", QString(), scrambled, QString()},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ScrambleText(test.mode, test.text, kKey), test.expected) << test.what;
    }
}

// Non-hex pairs, a sign, non-ASCII digits, a lone digit and empty text all throw Error. An unknown
// mode returns empty instead.
TEST(ScrambleTextTest, TextThatIsNotScrambledFails) {
    for (const QString& text :
         {QStringLiteral("ZZ01"), QStringLiteral("A1G1"), QStringLiteral("A1 1"),
          QStringLiteral("+1"), QStringLiteral("\u0661\u0662")}) {
        EXPECT_THROW(unscrambled(text), Error) << text.toStdString();
    }
    EXPECT_THROW(unscrambled(QStringLiteral("5")), Error);
    EXPECT_THROW(unscrambled(QString()), Error);
}

using ScrambleKeySettingTest = testing::TempFolderTest;

// With nothing under the machine key, the built-in key is used, and a valid value written there
// replaces it.
TEST_F(ScrambleKeySettingTest, TheMachineMaySetItsOwnKey) {
    Registry registry(path(QStringLiteral("registry")));
    EXPECT_EQ(readScrambleKey(registry), QLatin1String(kBuiltInScrambleKey));

    registry.createKey(Hive::LocalMachine, QLatin1String(kScrambleKeyKey));
    registry.writeString(Hive::LocalMachine, QLatin1String(kScrambleKeyKey),
                         QStringLiteral("scramblekey"), QStringLiteral("0123456789"));
    EXPECT_EQ(readScrambleKey(registry), QStringLiteral("0123456789"));

    // Empty, nine or eleven characters, a tab, and a non-ASCII letter are each rejected with the
    // same message.
    for (const QString& bad :
         {QString(), QStringLiteral("012345678"), QStringLiteral("0123456789A"),
          QStringLiteral("01234\t6789"), QStringLiteral("01234\u00E96789")}) {
        registry.writeString(Hive::LocalMachine, QLatin1String(kScrambleKeyKey),
                             QLatin1String(kScrambleKeyValue), bad);
        EXPECT_EQ(errorTextOf([&] { readScrambleKey(registry); }),
                  QStringLiteral("ScrambleKey under HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\Link "
                                 "Security must be exactly 10 printable ASCII characters"))
            << "key '" << bad.toStdString() << "'";
    }
}

}  // namespace
}  // namespace quelm
