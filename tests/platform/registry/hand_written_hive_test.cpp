/*
 * Checks that hive files written by hand in the registry editor's formats are read as the editor
 * reads them, and that the program's own rewrite of such a file keeps their values. Each
 * HandWrittenCase puts its bytes at registry/HKEY_CURRENT_USER.reg under a temporary folder and
 * reads one value of key A through a new Registry. It then writes an unrelated value, which makes
 * the program write the whole file again, and reads the same value once more. The cases cover ';'
 * and '#' comments, continued hex lines, deletions, and the older REGEDIT4 header with 8-bit text.
 */
#include "platform/registry/registry.h"
#include "tests/support/temp_folder.h"

#include <optional>

namespace quelm {
namespace {

// Registry files as support staff edit and merge them: comments where the registry editor takes
// them, and the editor's older 8-bit form.
struct HandWrittenCase {
    // Case name, returned by the instantiation's name generator, so it must be letters, digits or
    // underscores only.
    const char* what;
    // Raw bytes of the whole hive file, header included, written to disk unchanged.
    QByteArray file;
    QString name;                        // of a value of the key A
    std::optional<RegistryValue> value;  // none: the file deletes it
};

// Lines end in CRLF, as the editor writes them.
const QByteArray kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
// Header of the older format, whose text and string data are single bytes; OlderFormText expects
// two non-ASCII bytes to come back as the two characters it names.
const QByteArray kEightBitHeader = "REGEDIT4\r\n\r\n";
// Opens key A, the key whose value every case reads.
const QByteArray kKeyA = "[HKEY_CURRENT_USER\\A]\r\n";

// Every helper builds a new Registry over the same folder, so no Registry object outlives a single
// call.
class HandWrittenHiveTest : public testing::TempFolderTest,
                            public ::testing::WithParamInterface<HandWrittenCase> {
protected:
    Registry registry() const { return Registry(path(QStringLiteral("registry"))); }
    // An empty optional means the value is absent, which is what the deletion case expects.
    std::optional<RegistryValue> valueRead() const {
        return registry().value(Hive::CurrentUser, QStringLiteral("A"), GetParam().name);
    }
};

// Written again by the program, the file loses its comments but keeps every value.
TEST_P(HandWrittenHiveTest, IsReadAsTheEditorReadsItAndKeepsItsValuesWhenWritten) {
    // Written straight to disk, not through Registry, so the parser sees the bytes exactly as the
    // case gives them.
    writeFile(QStringLiteral("registry/HKEY_CURRENT_USER.reg"), GetParam().file);
    EXPECT_EQ(valueRead(), GetParam().value);

    // The name differs from every case's value name, so the value read before must come through
    // the rewrite untouched.
    registry().writeString(Hive::CurrentUser, QStringLiteral("A"), QStringLiteral("Written"),
                           QStringLiteral("x"));
    // Whatever form was read, the rewrite is UTF-16LE with a byte order mark and the newer header,
    // so an older-form file comes back in the newer form.
    EXPECT_TRUE(readFile(path(QStringLiteral("registry/HKEY_CURRENT_USER.reg")))
                    .startsWith("\xFF\xFEW\0i\0n\0d\0o\0w\0s\0"));
    EXPECT_EQ(valueRead(), GetParam().value);
}

// CommentsInAContinuedValue shows that comment lines between continuation lines are skipped. In
// the older form, hex(2) and hex(1) data are 8-bit text whose trailing zero is dropped: 41,42,00
// gives "AB", although three bytes would be an odd length for two-byte text. hex(7) is kept as
// type 7 data with each byte widened to two: 41,00,e9,00,00 becomes ten bytes. Binary data is kept
// byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Files, HandWrittenHiveTest,
    ::testing::Values(
        HandWrittenCase{"HashCommentLines",
                        kHeader + "# the clerk's settings\r\n" + kKeyA +
                            "  # indented\r\n\"User\"=\"CLERK\"\r\n",
                        QStringLiteral("User"), RegistryValue::string(QStringLiteral("CLERK"))},
        HandWrittenCase{"CommentAfterAString",
                        kHeader + kKeyA + "\"User\"=\"CLERK\" ; the clerk\r\n",
                        QStringLiteral("User"), RegistryValue::string(QStringLiteral("CLERK"))},
        HandWrittenCase{"SemicolonInsideAString",
                        kHeader + kKeyA + "\"User\"=\"A;B # C\";the clerk\r\n",
                        QStringLiteral("User"), RegistryValue::string(QStringLiteral("A;B # C"))},
        HandWrittenCase{"CommentAfterADword",
                        kHeader + kKeyA + "\"EmpNoPos\"=dword:00000002 ; works number\r\n",
                        QStringLiteral("EmpNoPos"), RegistryValue::dword(2)},
        HandWrittenCase{"CommentAfterHexData", kHeader + kKeyA + "\"Blob\"=hex:01,ff;bytes\r\n",
                        QStringLiteral("Blob"), RegistryValue::binary(QByteArray("\x01\xff", 2))},
        HandWrittenCase{"CommentsInAContinuedValue",
                        kHeader + kKeyA +
                            "\"Home\"=hex(2):25,00,48,00,\\ ; first half\r\n"
                            "; between the lines\r\n"
                            "  ; and another\r\n"
                            "  4f,00,25,00,00,00 ; the end\r\n",
                        QStringLiteral("Home"),
                        RegistryValue::expandString(QStringLiteral("%HO%"))},
        HandWrittenCase{"CommentAfterADeletion",
                        kHeader + kKeyA + "\"User\"=\"CLERK\"\r\n\"User\"=- ; gone\r\n",
                        QStringLiteral("User"), std::nullopt},
        HandWrittenCase{"OlderFormText", kEightBitHeader + kKeyA + "\"Owner\"=\"Zo\xeb \x80\"\r\n",
                        QStringLiteral("Owner"),
                        RegistryValue::string(QStringLiteral("Zo\u00EB \u20AC"))},
        HandWrittenCase{"OlderFormExpandableString",
                        kEightBitHeader + kKeyA + "\"Home\"=hex(2):25,48,4f,25,e9,00\r\n",
                        QStringLiteral("Home"),
                        RegistryValue::expandString(QStringLiteral("%HO%\u00E9"))},
        HandWrittenCase{"OlderFormStringOfOddLength",
                        kEightBitHeader + kKeyA + "\"Note\"=hex(1):41,42,00\r\n",
                        QStringLiteral("Note"), RegistryValue::string(QStringLiteral("AB"))},
        HandWrittenCase{"OlderFormMultiString",
                        kEightBitHeader + kKeyA + "\"List\"=hex(7):41,00,e9,00,00\r\n",
                        QStringLiteral("List"),
                        RegistryValue::other(7, QByteArray("A\0\0\0\xe9\0\0\0\0\0", 10))},
        HandWrittenCase{"OlderFormBinary",
                        kEightBitHeader + "; merged\r\n" + kKeyA + "\"Blob\"=hex:e9,00\r\n",
                        QStringLiteral("Blob"), RegistryValue::binary(QByteArray("\xe9\0", 2))}),
    [](const ::testing::TestParamInfo<HandWrittenCase>& caseInfo) { return caseInfo.param.what; });

}  // namespace
}  // namespace quelm
