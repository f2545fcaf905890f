/*
 * Scrambles text reversibly with a key and writes it as uppercase hexadecimal pairs. The first
 * pair is a seed. Each later pair is the previous pair plus the next Windows-1252 code, modulo
 * 255, XORed with the key byte chosen by position. unscramble walks the same chain back, taking
 * each character from its pair and the pair before it. readScrambleKey supplies the key, from the
 * machine's registry or the built-in one.
 */
#include "link/scramble.h"

#include "common/error.h"
#include "common/windows1252.h"
#include "platform/registry/registry.h"

#include <QRandomGenerator>

namespace quelm {

namespace {

constexpr int kModulus = 255;

// Values from the chain stay within 0 to 255, so two digits suffice; 10 gives 0A.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

int hexDigit(QChar character) {
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9') {
        return code - u'0';
    }
    if (code >= u'a' && code <= u'f') {
        return code - u'a' + 10;
    }
    if (code >= u'A' && code <= u'F') {
        return code - u'A' + 10;
    }
    throw Error(QStringLiteral("Scrambled text is not hexadecimal"));
}

int pairAt(const QString& text, qsizetype position) {
    return hexDigit(text.at(position)) * 16 + hexDigit(text.at(position + 1));
}

QByteArray checkedKey(const QString& key) {
    // An empty key would make the cycling index divide by zero, so it is refused.
    if (key.isEmpty()) {
        throw Error(QStringLiteral("The scrambling key is empty"));
    }
    return toWindows1252(key);
}

QString unscramble(const QString& text, const QString& key) {
    if (text.size() < 2) {
        throw Error(QStringLiteral("Scrambled text has fewer than two digits"));
    }
    const QByteArray keyCodes = checkedKey(key);
    QByteArray plain;
    int previous = pairAt(text, 0);
    // A trailing single digit is ignored.
    for (qsizetype position = 2, index = 0; position + 1 < text.size(); position += 2, ++index) {
        const int pair = pairAt(text, position);
        // index counts characters from 0, picking the same key byte scrambleWithSeed used for that
        // character.
        const int sum = pair ^ static_cast<unsigned char>(keyCodes.at(index % keyCodes.size()));
        // A previous value of 255 stands for 0 modulo 255; taken as 255 it would turn a
        // character 255 into 0.
        const int base = previous % kModulus;
        // Example: seed 16 and key byte 32 scramble code 65 to (16+65)%255 XOR 32 = 113; back, 113
        // XOR 32 = 81 and 81 - 16 = 65. When sum is not above base it wraps: previous 200 and code
        // 100 give sum 45, and 45 - 200 + 255 = 100.
        plain.append(static_cast<char>(base < sum ? sum - base : sum - base + kModulus));
        previous = pair;
    }
    return fromWindows1252(plain);
}

bool isPrintableAscii(const QString& text) {
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString scrambleWithSeed(const QString& text, const QString& key, int seed) {
    const QByteArray keyCodes = checkedKey(key);
    const QByteArray codes = toWindows1252(text);
    QString scrambled = twoDigits(seed);
    int previous = seed;
    for (qsizetype index = 0; index < codes.size(); ++index) {
        const int code = static_cast<unsigned char>(codes.at(index));
        previous = ((previous + code) % kModulus) ^
                   static_cast<unsigned char>(keyCodes.at(index % keyCodes.size()));
        scrambled += twoDigits(previous);
    }
    return scrambled;
}

QString ScrambleText(const QString& mode, const QString& text, const QString& key) {
    if (mode == QLatin1String("E")) {
        // A fresh seed from 0 to 255 on each call, so the same text scrambles differently each
        // time.
        return scrambleWithSeed(text, key,
                                static_cast<int>(QRandomGenerator::system()->bounded(256)));
    }
    if (mode == QLatin1String("D")) {
        return unscramble(text, key);
    }
    return {};
}

QString readScrambleKey(const Registry& registry) {
    const std::optional<QString> stored =
        registry.readString(Hive::LocalMachine, QString::fromLatin1(kScrambleKeyKey),
                            QString::fromLatin1(kScrambleKeyValue));
    if (!stored) {
        return QString::fromLatin1(kBuiltInScrambleKey);
    }
    // A stored value of the wrong length or with characters outside 0x20 to 0x7E is an error, not
    // a reason to fall back to the built-in key.
    if (stored->size() != 10 || !isPrintableAscii(*stored)) {
        throw Error(
            QStringLiteral("%1 under HKEY_LOCAL_MACHINE\\%2 must be exactly 10 printable "
                           "ASCII characters")
                .arg(QString::fromLatin1(kScrambleKeyValue), QString::fromLatin1(kScrambleKeyKey)));
    }
    return *stored;
}

}  // namespace quelm
