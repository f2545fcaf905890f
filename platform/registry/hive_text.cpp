/*
 * Converts between hive file bytes and HiveContents. parseHiveText decodes the bytes to text:
 * Windows-1252 for a REGEDIT4 file, otherwise UTF-16 when a byte order mark says so, or UTF-8.
 * Parser then reads the lines in order and applies each key and value line to its own
 * HiveContents, so later lines overwrite or delete what earlier ones made. Line errors travel as
 * LineProblem and become Error with the file name and the line the parser stood on. formatHiveText
 * goes the other way, writing keys through forEachKey and values through valueLine.
 */
#include "platform/registry/hive_text.h"

#include "common/error.h"
#include "common/windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cctype>

namespace quelm {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
// The editor's older form, whose text and string data are 8-bit.
const QString kEightBitHeader = QStringLiteral("REGEDIT4");
// The line width that hexData wraps before.
constexpr qsizetype kHexLineWidth = 80;
// The registry's own limit: deeper paths cannot be created there.
constexpr qsizetype kMostKeyLevels = 512;

// A problem in the line being read; the parser adds the file and line.
struct LineProblem {
    QString text;
};

// Checked on the raw bytes because the encoding is not yet known; leading whitespace is skipped
// and the header must be followed by whitespace or the end, so "REGEDIT4x" does not count.
bool startsWithEightBitHeader(const QByteArray& bytes) {
    qsizetype start = 0;
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes.at(start)))) {
        ++start;
    }
    const QByteArray header = kEightBitHeader.toLatin1();
    const qsizetype end = start + header.size();
    return bytes.sliced(start).startsWith(header) &&
           (end == bytes.size() || std::isspace(static_cast<unsigned char>(bytes.at(end))));
}

QString decodeText(const QByteArray& bytes, const QString& fileName) {
    // Without a byte order mark the older form is Windows-1252, as the editor writes it.
    if (startsWithEightBitHeader(bytes)) {
        return fromWindows1252(bytes);
    }
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    qsizetype start = 0;
    // A byte order mark picks UTF-16 in either byte order and is skipped; a UTF-8 mark is only
    // skipped, and no mark means UTF-8.
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        start = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        start = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        start = 3;
    }
    // Invalid input is decoded as U+FFFD and sets hasError, which the next lines turn into the
    // error.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes.mid(start));
    if (decoder.hasError()) {
        const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
        const qsizetype line = text.first(bad < 0 ? text.size() : bad).count(QLatin1Char('\n')) + 1;
        throw Error(QStringLiteral("Malformed registry file %1, line %2: the text is neither "
                                   "UTF-8 nor UTF-16")
                        .arg(fileName)
                        .arg(line));
    }
    return text;
}

// True only for a non-empty run of ASCII hex digits, so an empty item fails as well.
bool isHexDigits(QStringView text) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (!((code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f') ||
              (code >= u'A' && code <= u'F'))) {
            return false;
        }
    }
    return !text.isEmpty();
}

// Reads a quoted name or string starting at `position` (on the opening quote); leaves `position`
// after the closing quote. Only \\ and \" are escapes.
QString readQuoted(const QString& line, qsizetype& position) {
    QString text;
    // Each backslash consumes the character after it, so the quoted text "C:\\dir" reads as C:\dir
    // and "a\"b" as a"b.
    for (++position; position < line.size(); ++position) {
        const QChar character = line.at(position);
        if (character == QLatin1Char('"')) {
            ++position;
            return text;
        }
        if (character == QLatin1Char('\\')) {
            // At the end of the line there is no next character; the null QChar then fails the
            // check below.
            const QChar escaped = position + 1 < line.size() ? line.at(position + 1) : QChar();
            if (escaped != QLatin1Char('\\') && escaped != QLatin1Char('"')) {
                throw LineProblem{QStringLiteral("a backslash must be written \\\\ inside quotes")};
            }
            ++position;
            text.append(escaped);
        } else {
            text.append(character);
        }
    }
    // Reached when the line ends before a closing quote.
    throw LineProblem{QStringLiteral("a quoted text has no closing quote")};
}

// Blank data gives no bytes; otherwise each comma-separated item must be one or two hex digits, so
// "00,ff" gives two bytes while "00," fails on its empty last item.
QByteArray readHexBytes(const QString& data) {
    QByteArray bytes;
    if (data.trimmed().isEmpty()) {
        return bytes;
    }
    for (const QString& item : data.split(QLatin1Char(','))) {
        const QString digits = item.trimmed();
        if (digits.size() > 2 || !isHexDigits(digits)) {
            throw LineProblem{QStringLiteral("the data is not hexadecimal bytes")};
        }
        bytes.append(static_cast<char>(digits.toUInt(nullptr, 16)));
    }
    return bytes;
}

// The registry's type numbers, as written in hex(N).
constexpr std::uint32_t kStringType = 1;
constexpr std::uint32_t kExpandStringType = 2;
constexpr std::uint32_t kBinaryType = 3;
constexpr std::uint32_t kMultiStringType = 7;

// Drops one trailing NUL, the terminator that utf16WithTerminator writes; NULs inside the text
// stay.
QString utf16Text(const QByteArray& bytes) {
    QString text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    if (text.endsWith(QChar(0))) {
        text.chop(1);
    }
    return text;
}

// "hex" or "hex(N)" with N the registry's type number in hexadecimal.
std::uint32_t typeNumber(const QString& kind) {
    // The caller has lowercased the kind and checked that it starts with "hex".
    if (kind == QLatin1String("hex")) {
        return kBinaryType;
    }
    // What follows "hex" must be "(N)" with one to eight hex digits (at most 10 characters with
    // the brackets), so "hex(7)" gives 7 and "hex(100000000)" is rejected rather than overflowing.
    const QStringView number = QStringView(kind).sliced(3);
    if (!number.startsWith(u'(') || !number.endsWith(u')') || number.size() > 10 ||
        !isHexDigits(number.sliced(1, number.size() - 2))) {
        throw LineProblem{QStringLiteral("expected hex: or hex(<type>):")};
    }
    return number.sliced(1, number.size() - 2).toUInt(nullptr, 16);
}

// The older form's string data is 8-bit text ending in one NUL; the editor stores it as UTF-16.
RegistryValue readEightBitHexValue(std::uint32_t type, const QByteArray& bytes) {
    // Every type's bytes are read as 8-bit text first: strings drop one trailing NUL and
    // multi-strings are re-encoded as UTF-16LE, separating NULs included; other types keep their
    // bytes unchanged.
    QString text = fromWindows1252(bytes);
    switch (type) {
        case kStringType:
        case kExpandStringType:
            if (text.endsWith(QChar(0))) {
                text.chop(1);
            }
            return type == kStringType ? RegistryValue::string(text)
                                       : RegistryValue::expandString(text);
        case kMultiStringType:
            return RegistryValue::other(type, QStringEncoder(QStringEncoder::Utf16LE).encode(text));
        default:
            return type == kBinaryType ? RegistryValue::binary(bytes)
                                       : RegistryValue::other(type, bytes);
    }
}

// Strings of an odd number of bytes cannot be read as text: they are kept as they are.
RegistryValue readHexValue(const QString& kind, const QString& data, bool eightBit) {
    const std::uint32_t type = typeNumber(kind);
    const QByteArray bytes = readHexBytes(data);
    if (eightBit) {
        return readEightBitHexValue(type, bytes);
    }
    // UTF-16 needs an even byte count: three bytes of hex(1) data stay as type 1 bytes through
    // RegistryValue::other.
    const bool text = bytes.size() % 2 == 0;
    switch (type) {
        case kBinaryType:
            return RegistryValue::binary(bytes);
        case kStringType:
            return text ? RegistryValue::string(utf16Text(bytes))
                        : RegistryValue::other(type, bytes);
        case kExpandStringType:
            return text ? RegistryValue::expandString(utf16Text(bytes))
                        : RegistryValue::other(type, bytes);
        default:
            return RegistryValue::other(type, bytes);
    }
}

// Lines starting with ';' or '#' are comments; after a value's data only ';' starts one.
bool isCommentLine(const QString& trimmedLine) {
    return trimmedLine.startsWith(QLatin1Char(';')) || trimmedLine.startsWith(QLatin1Char('#'));
}

// Data that holds no quotes, its comment taken off.
QString withoutComment(const QString& data) {
    // Cuts at the first ';', so "dword:1 ; note" gives "dword:1"; without one the data is returned
    // as given.
    const qsizetype semicolon = data.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? data : data.first(semicolon).trimmed();
}

QString quoted(const QString& text) {
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslashes that the quote escapes add.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

class Parser {
public:
    Parser(const QString& text, const QString& rootName) : rootName_(rootName) {
        // Splitting on LF and dropping one trailing CR reads CR LF and LF files alike.
        lines_ = text.split(QLatin1Char('\n'));
        for (QString& line : lines_) {
            if (line.endsWith(QLatin1Char('\r'))) {
                line.chop(1);
            }
        }
    }

    // Throws LineProblem; lineNumber() then tells where.
    HiveContents parse() {
        // Blank lines before the header are allowed.
        while (index_ < lines_.size() && lines_.at(index_).trimmed().isEmpty()) {
            ++index_;
        }
        const QString header = index_ < lines_.size() ? lines_.at(index_).trimmed() : QString();
        // The header also decides how hex string data is read for the rest of the file.
        eightBit_ = header == kEightBitHeader;
        if (header != kHeader && !eightBit_) {
            throw LineProblem{QStringLiteral("the file does not start with \"%1\" or \"%2\"")
                                  .arg(kHeader, kEightBitHeader)};
        }
        // index_ is a member so that nextContinuedLine can advance it and lineNumber reports the
        // line being read.
        for (++index_; index_ < lines_.size(); ++index_) {
            const QString line = lines_.at(index_).trimmed();
            if (line.isEmpty() || isCommentLine(line)) {
                continue;
            }
            if (line.startsWith(QLatin1Char('['))) {
                readKeyLine(line);
            } else if (line.startsWith(QLatin1Char('"')) || line.startsWith(QLatin1Char('@'))) {
                readValueLine(line);
            } else {
                throw LineProblem{QStringLiteral("expected a [key] or a \"name\"=value line")};
            }
        }
        // contents_ is moved out, so parse is meant to run once per Parser.
        return std::move(contents_);
    }

    // Lines count from one for the error message.
    qsizetype lineNumber() const { return index_ + 1; }

private:
    void readKeyLine(const QString& line) {
        if (!line.endsWith(QLatin1Char(']'))) {
            throw LineProblem{QStringLiteral("a key line must end with ]")};
        }
        // Takes off the brackets; the line was trimmed and starts with '['.
        QString path = line.mid(1, line.size() - 2);
        // [-key] deletes the key and its subkeys.
        const bool deletion = path.startsWith(QLatin1Char('-'));
        if (deletion) {
            path.remove(0, 1);
        }
        QString below;
        // The root name is matched ignoring case, so with root HKEY_CURRENT_USER the line
        // "[hkey_current_user\\Software]" gives "Software", and the bare root name leaves an empty
        // path naming the root itself.
        if (path.startsWith(rootName_ + QLatin1Char('\\'), Qt::CaseInsensitive)) {
            below = path.mid(rootName_.size() + 1);
        } else if (path.compare(rootName_, Qt::CaseInsensitive) != 0) {
            throw LineProblem{QStringLiteral("the key is not below %1").arg(rootName_)};
        }
        const std::optional<QStringList> components = HiveContents::splitPath(below);
        if (!components) {
            throw LineProblem{QStringLiteral("the key path has an empty name")};
        }
        // For example 513 components are rejected even though HiveContents could hold them.
        if (components->size() > kMostKeyLevels) {
            throw LineProblem{
                QStringLiteral("the key path is deeper than %1 levels").arg(kMostKeyLevels)};
        }
        if (deletion) {
            // "[-<root>]" has no components, and remove leaves the root in place.
            contents_.remove(below);
            // Values after a deleted key have nowhere to go; they are rejected until the next key
            // line.
            key_ = nullptr;
        } else {
            // Keeps a pointer into the tree for the value lines that follow; every key line
            // replaces or clears it.
            key_ = &contents_.ensure(*components);
        }
    }

    void readValueLine(const QString& line) {
        if (key_ == nullptr) {
            throw LineProblem{QStringLiteral("a value before the first [key] line")};
        }
        qsizetype position = 0;
        QString name;
        // The default value, written @, has the empty name.
        if (line.startsWith(QLatin1Char('@'))) {
            position = 1;
        } else {
            name = readQuoted(line, position);
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='), position);
        // Only whitespace may stand between the name and '=': "A" x=1 is rejected.
        if (equals < 0 || !line.mid(position, equals - position).trimmed().isEmpty()) {
            throw LineProblem{QStringLiteral("expected = after the value name")};
        }
        QString data = line.mid(equals + 1).trimmed();
        // A quoted string may hold a ';' of its own: readData takes its comment off.
        if (!data.startsWith(QLatin1Char('"'))) {
            data = withoutComment(data);
        }
        // "name"=- deletes the value.
        if (data == QLatin1String("-")) {
            // The line is accepted whether or not the value existed.
            key_->remove(name);
            return;
        }
        try {
            key_->set(name, readData(data));
        } catch (const LineProblem& problem) {
            // The data may be a secret: the error names the value, never its data.
            const QString shown = name.isEmpty() ? QStringLiteral("@") : quoted(name);
            // The caught problem gains the value's name; LineProblem still leaves the line number
            // to parseHiveText.
            throw LineProblem{QStringLiteral("value %1: %2").arg(shown, problem.text)};
        }
    }

    RegistryValue readData(const QString& data) {
        // A quoted string is only ever type String; other string types come through hex(N).
        if (data.startsWith(QLatin1Char('"'))) {
            qsizetype position = 0;
            const QString text = readQuoted(data, position);
            const QString rest = data.mid(position).trimmed();
            if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';'))) {
                throw LineProblem{QStringLiteral("text after the closing quote")};
            }
            return RegistryValue::string(text);
        }
        if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = data.mid(6);
            // For example "dword:ffff" gives 65535, while nine digits are rejected rather than
            // overflowing.
            if (digits.size() > 8 || !isHexDigits(digits)) {
                throw LineProblem{QStringLiteral("dword: takes one to eight hexadecimal digits")};
            }
            return RegistryValue::dword(digits.toUInt(nullptr, 16));
        }
        if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            const qsizetype colon = data.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                throw LineProblem{QStringLiteral("expected : after hex")};
            }
            // Lowercasing lets "HEX(2):" and "hex(2):" read alike.
            const QString kind = data.first(colon).toLower();
            QString bytes = data.mid(colon + 1);
            // Remembered so that an unfinished value at the end of the file reports its first
            // line.
            const qsizetype firstLine = index_;
            // A trailing backslash continues the bytes on the next line; it is dropped and that
            // line's text appended, until a line does not end with one.
            while (bytes.endsWith(QLatin1Char('\\'))) {
                bytes.chop(1);
                bytes += nextContinuedLine(firstLine);
            }
            return readHexValue(kind, bytes, eightBit_);
        }
        throw LineProblem{QStringLiteral("unrecognised value data")};
    }

    // The next line of a value continued over lines, comment lines between them skipped.
    QString nextContinuedLine(qsizetype firstLine) {
        for (++index_; index_ < lines_.size(); ++index_) {
            const QString line = lines_.at(index_).trimmed();
            // A '#' line here ends the value with an error instead of being skipped as a comment.
            if (line.startsWith(QLatin1Char('#'))) {
                throw LineProblem{
                    QStringLiteral("a # comment cannot stand inside a value "
                                   "continued over lines; use ;")};
            }
            // Lines starting with ';' are skipped; any other line, blank included, is the
            // continuation.
            if (!line.startsWith(QLatin1Char(';'))) {
                return withoutComment(line);
            }
        }
        // Points lineNumber back at the value's first line.
        index_ = firstLine;
        throw LineProblem{QStringLiteral("the value continues past the end of file")};
    }

    QString rootName_;
    bool eightBit_ = false;
    QStringList lines_;
    qsizetype index_ = 0;
    HiveContents contents_;
    RegistryKey* key_ = nullptr;
};

// "prefix" followed by the bytes as comma-separated hexadecimal, wrapped with a trailing
// backslash before the line grows past 80 characters.
QString hexData(const QString& prefix, const QByteArray& bytes) {
    // Each byte becomes two lowercase hex digits with a comma after all but the last. Before an
    // item would bring the line to 80 characters, the line ends with a backslash and CR LF and the
    // next starts with two spaces; i > 0 keeps at least one item after the prefix even when the
    // prefix alone is long.
    QString result;
    QString line = prefix;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QString item = QStringLiteral("%1").arg(
            static_cast<uint>(static_cast<unsigned char>(bytes.at(i))), 2, 16, QLatin1Char('0'));
        if (i + 1 < bytes.size()) {
            item += QLatin1Char(',');
        }
        if (i > 0 && line.size() + item.size() >= kHexLineWidth) {
            result += line + QLatin1String("\\\r\n");
            line = QStringLiteral("  ");
        }
        line += item;
    }
    return result + line;
}

QByteArray utf16WithTerminator(const QString& text) {
    // The two zero bytes are the UTF-16 terminator that utf16Text drops again on reading.
    return QStringEncoder(QStringEncoder::Utf16LE).encode(text) + QByteArray(2, '\0');
}

QString valueLine(const QString& name, const RegistryValue& value) {
    // The default value is written @, any other name quoted.
    const QString prefix = (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + QLatin1Char('=');
    switch (value.type) {
        case RegistryType::String:
            // Line breaks and NULs cannot stand inside quotes.
            if (value.text.contains(QLatin1Char('\r')) || value.text.contains(QLatin1Char('\n')) ||
                value.text.contains(QChar(0))) {
                return hexData(prefix + QStringLiteral("hex(1):"), utf16WithTerminator(value.text));
            }
            return prefix + quoted(value.text);
        case RegistryType::ExpandString:
            // Always hex, because a quoted value reads back as plain String.
            return hexData(prefix + QStringLiteral("hex(2):"), utf16WithTerminator(value.text));
        case RegistryType::DWord:
            // Eight zero-padded digits: 255 is written dword:000000ff.
            return prefix + QStringLiteral("dword:%1").arg(value.number, 8, 16, QLatin1Char('0'));
        case RegistryType::Binary:
            return hexData(prefix + QStringLiteral("hex:"), value.bytes);
        case RegistryType::Other:
            // The type number in unpadded lowercase hex: 7 is written hex(7):.
            return hexData(prefix + QStringLiteral("hex(%1):").arg(value.number, 0, 16),
                           value.bytes);
    }
    // Reached only for a type outside the enumerators above.
    return prefix;
}

}  // namespace

HiveContents parseHiveText(const QByteArray& bytes, const QString& rootName,
                           const QString& fileName) {
    // Returned before decoding, so an empty file needs no header.
    if (bytes.isEmpty()) {
        return {};
    }
    Parser parser(decodeText(bytes, fileName), rootName);
    try {
        // Catches only LineProblem; the Error that decodeText throws passes through unchanged.
        return parser.parse();
    } catch (const LineProblem& problem) {
        throw Error(QStringLiteral("Malformed registry file %1, line %2: %3")
                        .arg(fileName)
                        .arg(parser.lineNumber())
                        .arg(problem.text));
    }
}

QByteArray formatHiveText(const HiveContents& contents, const QString& rootName) {
    // The header is followed by one blank line, CR LF throughout, as the reader expects.
    QString text = kHeader + QLatin1String("\r\n\r\n");
    // Each key is written as "[root\\path]", then its values, then a blank line; the root key's
    // empty path gives just "[root]".
    contents.forEachKey([&](const QString& path, const RegistryKey& key) {
        text += QLatin1Char('[') + rootName;
        if (!path.isEmpty()) {
            text += QLatin1Char('\\') + path;
        }
        text += QLatin1String("]\r\n");
        for (const auto& [name, value] : key.values()) {
            text += valueLine(name, value) + QLatin1String("\r\n");
        }
        text += QLatin1String("\r\n");
    });
    // WriteBom puts the UTF-16LE mark first, which decodeText uses to pick the encoding again.
    return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text);
}

}  // namespace quelm
