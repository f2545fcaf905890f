/*
 * Tests ProfileFile, which reads and writes ini files the way the Windows profile functions do.
 * The reads cover sections, keys, quotes and comments, plus integer and boolean values that fall
 * back to defaults. Other cases cover file names matched in any case in the fixture's windows
 * folder, and writes that change only their key and add missing keys and sections. Names and
 * values that would break the line format are refused, as are files that are not regular or are
 * too large. Still other tests show the per-object read cache, the byte-order mark and a full
 * disk. Files are made through windowsFile and read back raw with readFile, so checks see exact
 * bytes, CRLF line ends included. errorTextOf gives the text of the error a call raises.
 */
#include "platform/profile/profile_file.h"
#include "tests/support/error_text.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <functional>

namespace quelm::profile {
namespace {

using quelm::testing::errorTextOf;

// Bare file names resolve into the windows subfolder of the test folder, so test files are written
// there.
class ProfileFileTest : public quelm::testing::TempFolderTest {
protected:
    // A file of the Windows folder with the given text.
    QString windowsFile(const QString& name, const QByteArray& text) {
        return writeFile(QStringLiteral("windows/") + name, text);
    }
    // Sorted by name so that list comparisons do not depend on directory order; the list includes
    // the lock file that a write leaves.
    QStringList windowsFolderFiles() const {
        return QDir(path(QStringLiteral("windows"))).entryList(QDir::Files, QDir::Name);
    }
};

// Each line backs one or more of the read cases below. For writes, it shows which line among
// duplicates, comments and repeated sections gets changed.
constexpr char kSample[] =
    "; Quelm settings\r\n"
    "[Payroll]\r\n"
    "  ID =  B  \r\n"
    "Dir=\"C:\\Pay Out\"\r\n"
    "Quoted=\"one\r\n"
    "Single='x'\r\n"
    "Equation=a=b\r\n"
    ";PerNum=9\r\n"
    "PerNum=4\r\n"
    "pernum=5\r\n"
    "\r\n"
    "[ sage ]\r\n"
    "Rate1=12\r\n"
    "[PAYROLL]\r\n"
    "Extra=second section\r\n";

TEST_F(ProfileFileTest, ReadsAsTheProfileFunctionsDo) {
    windowsFile(QStringLiteral("quelm.ini"), kSample);
    const ProfileFile file(QStringLiteral("quelm.ini"));
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Payroll", "ID", "B"},               // blanks around name and value trimmed
        {"payroll", "id", "B"},               // section and key in any case
        {"Payroll", "Dir", "C:\\Pay Out"},    // matching double quotes go
        {"Payroll", "Quoted", "\"one"},       // an unmatched one stays
        {"Payroll", "Single", "'x'"},         // single quotes stay
        {"Payroll", "Equation", "a=b"},       // the first '=' ends the key
        {"Payroll", "PerNum", "4"},           // the first match wins; comments are no keys
        {"SAGE", "rate1", "12"},              // blanks inside the brackets trimmed
        {"Payroll", "Extra", "(default)"},    // a second section of the same name is not read
        {"Payroll", "Rate1", "(default)"},    // a key of another section
        {"Missing", "ID", "(default)"},       // a missing section
        {"Payroll", "Missing", "(default)"},  // a missing key
        {"Payroll", "; Quelm settings", "(default)"},
    };
    // "(default)" marks every key that the file is read as not holding.
    for (const auto& c : cases) {
        EXPECT_EQ(file.readString(QLatin1String(c.section), QLatin1String(c.key),
                                  QStringLiteral("(default)")),
                  QLatin1String(c.value))
            << c.section << '/' << c.key;
    }
}

// A missing file is no error: each reader returns its default.
TEST_F(ProfileFileTest, AMissingFileGivesEveryDefault) {
    const ProfileFile file(QStringLiteral("quelm.ini"));
    EXPECT_EQ(file.readString(QStringLiteral("Payroll"), QStringLiteral("ID"), QStringLiteral("A")),
              QLatin1String("A"));
    EXPECT_EQ(file.readInteger(QStringLiteral("Payroll"), QStringLiteral("PerNum"), 1), 1);
    EXPECT_TRUE(file.readBool(QStringLiteral("Payroll"), QStringLiteral("RemoteSage"), true));
}

// readInteger takes a whole number in int range, with surrounding blanks allowed, and otherwise
// gives the default 99. readBool is false for a whole number equal to zero, -000 included, and
// true for any other whole number, even one too large for readInteger. The non-numbers here read
// as the default true.
TEST_F(ProfileFileTest, NumbersAndSwitchesFallBackToTheDefaultWhenNotNumbers) {
    windowsFile(QStringLiteral("quelm.ini"),
                "[S]\r\nOne=1\r\nZero=0\r\nTwo= 2 \r\nMinus=-7\r\nWord=yes\r\nEmpty=\r\n"
                "Huge=99999999999\r\nZeros=-000\r\nHalf=1.5\r\nSign=+\r\n");
    const ProfileFile file(QStringLiteral("quelm.ini"));
    const struct {
        const char* key;
        int integer;  // default 99
        bool flag;    // default true
    } cases[] = {
        {"One", 1, true},
        {"Zero", 0, false},
        {"Two", 2, true},
        {"Minus", -7, true},
        {"Word", 99, true},
        {"Empty", 99, true},
        {"Missing", 99, true},
        // Too large for a number, yet a whole number other than 0: the switch is on.
        {"Huge", 99, true},
        {"Zeros", 0, false},
        {"Half", 99, true},
        {"Sign", 99, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file.readInteger(QStringLiteral("S"), QLatin1String(c.key), 99), c.integer)
            << c.key;
        EXPECT_EQ(file.readBool(QStringLiteral("S"), QLatin1String(c.key), true), c.flag) << c.key;
    }
    // With a default of false, Huge still reads true, so its true comes from the number and not
    // from the default.
    EXPECT_TRUE(file.readBool(QStringLiteral("S"), QStringLiteral("Huge"), false));
}

TEST_F(ProfileFileTest, TheFileNameMatchesWhateverCaseIsOnDisk) {
    // On disk the name is upper case, while the object is opened as quelm.ini and read back as
    // Quelm.Ini.
    windowsFile(QStringLiteral("QUELM.INI"), "[Payroll]\r\nID=C\r\n");
    ProfileFile file(QStringLiteral("quelm.ini"));
    EXPECT_EQ(file.readString(QStringLiteral("Payroll"), QStringLiteral("ID"), {}),
              QLatin1String("C"));
    // A section the file lacks is added at the end, in the case the write gives it.
    file.writeString(QStringLiteral("Sage"), QStringLiteral("Rate1"), QStringLiteral("7"));
    EXPECT_EQ(ProfileFile(QStringLiteral("Quelm.Ini"))
                  .readString(QStringLiteral("sage"), QStringLiteral("RATE1"), {}),
              QLatin1String("7"));
    // There is still one ini file, and the lock file beside it takes the name the object was
    // given.
    EXPECT_EQ(windowsFolderFiles(),
              QStringList({QStringLiteral("QUELM.INI"), QStringLiteral("quelm.ini.lock")}));
    EXPECT_EQ(readFile(path(QStringLiteral("windows/QUELM.INI"))),
              QByteArray("[Payroll]\r\nID=C\r\n[Sage]\r\nRate1=7\r\n"));
}

TEST_F(ProfileFileTest, AWriteChangesOnlyItsKeyAndKeepsEveryOtherLine) {
    const QString written = windowsFile(QStringLiteral("quelm.ini"), kSample);
    ProfileFile file(QStringLiteral("quelm.ini"));
    // PAYROLL/pernum changes the first matching key, PerNum=4, and keeps its spelling; the later
    // pernum=5, the commented line and the second [PAYROLL] stay as they were. A new key goes
    // after the last key of its section, before the blank line, and [ sage ] takes ZeroHrs because
    // names match trimmed and in any case. A new section is appended at the end.
    file.writeString(QStringLiteral("PAYROLL"), QStringLiteral("pernum"), QStringLiteral("6"));
    file.writeString(QStringLiteral("Payroll"), QStringLiteral("RemoteSage"), QStringLiteral("1"));
    file.writeString(QStringLiteral("Sage"), QStringLiteral("ZeroHrs"), QStringLiteral("0"));
    file.writeString(QStringLiteral("Results"), QStringLiteral("Install"), QStringLiteral("OK"));
    EXPECT_EQ(readFile(written), QByteArray("; Quelm settings\r\n"
                                            "[Payroll]\r\n"
                                            "  ID =  B  \r\n"
                                            "Dir=\"C:\\Pay Out\"\r\n"
                                            "Quoted=\"one\r\n"
                                            "Single='x'\r\n"
                                            "Equation=a=b\r\n"
                                            ";PerNum=9\r\n"
                                            "PerNum=6\r\n"
                                            "pernum=5\r\n"
                                            "RemoteSage=1\r\n"
                                            "\r\n"
                                            "[ sage ]\r\n"
                                            "Rate1=12\r\n"
                                            "ZeroHrs=0\r\n"
                                            "[PAYROLL]\r\n"
                                            "Extra=second section\r\n"
                                            "[Results]\r\n"
                                            "Install=OK\r\n"));
}

TEST_F(ProfileFileTest, AWriteCreatesFolderFileAndSectionInWindows1252WithCrLf) {
    // A name with a folder is used as given, and the write makes both missing folders.
    const QString named = path(QStringLiteral("elsewhere/deeper/TAInst.log"));
    ProfileFile file(named);
    file.writeString(QStringLiteral("Parameters"), QStringLiteral("InstTmpDir"),
                     QStringLiteral("C:\\Temp \u00a3\u20ac"));
    file.writeInteger(QStringLiteral("DatabaseFiles"), QStringLiteral("Count"), 12);
    file.writeBool(QStringLiteral("Sage"), QStringLiteral("ZeroHrs"), true);
    EXPECT_EQ(file.path(), named);
    // Characters outside ASCII are written in Windows-1252, integers in decimal and true as 1, and
    // reading back gives the original characters.
    EXPECT_EQ(readFile(named), QByteArray("[Parameters]\r\nInstTmpDir=C:\\Temp \xa3\x80\r\n"
                                          "[DatabaseFiles]\r\nCount=12\r\n"
                                          "[Sage]\r\nZeroHrs=1\r\n"));
    EXPECT_EQ(file.readString(QStringLiteral("parameters"), QStringLiteral("insttmpdir"), {}),
              QStringLiteral("C:\\Temp \u00a3\u20ac"));
    // Nothing lands in the Windows folder for a file named with its folder.
    EXPECT_TRUE(windowsFolderFiles().isEmpty());
}

TEST_F(ProfileFileTest, ABareNameLivesInTheWindowsFolder) {
    // A name without a folder lands in the windows folder, and path() reports where.
    ProfileFile file(QStringLiteral("Vantrel.ini"));
    file.writeString(QStringLiteral("MainForm"), QStringLiteral("Edit1.Text"), QStringLiteral("x"));
    EXPECT_EQ(file.path(), path(QStringLiteral("windows/Vantrel.ini")));
    EXPECT_EQ(readFile(path(QStringLiteral("windows/Vantrel.ini"))),
              QByteArray("[MainForm]\r\nEdit1.Text=x\r\n"));
}

TEST_F(ProfileFileTest, NamesAndValuesThatWouldBreakTheLinesAreRefused) {
    // Refused are a value with a line break, a key holding '=', a key in brackets, a key of blanks
    // only, a section holding ']' and an empty section. The text names the resolved path and the
    // reason.
    const QString written = windowsFile(QStringLiteral("quelm.ini"), kSample);
    ProfileFile file(QStringLiteral("quelm.ini"));
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* reason;
    } cases[] = {
        {"Payroll", "Dir", "C:\\out\r\n[Sage]", "the value of 'Dir' holds a line break"},
        {"Payroll", "A=B", "1", "the key name 'A=B' cannot be written"},
        {"Payroll", "[X]", "1", "the key name '[X]' cannot be written"},
        {"Payroll", " ", "1", "the key name ' ' cannot be written"},
        {"Pay]roll", "ID", "1", "the section name 'Pay]roll' cannot be written"},
        {"", "ID", "1", "the section name '' cannot be written"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorTextOf([&] {
                      file.writeString(QLatin1String(c.section), QLatin1String(c.key),
                                       QLatin1String(c.value));
                  }),
                  QStringLiteral("Cannot write the ini file %1: %2")
                      .arg(written, QLatin1String(c.reason)));
    }
    // Checked once after all the cases, this shows that no refused write changed a byte.
    EXPECT_EQ(readFile(written), QByteArray(kSample));
}

// Only a regular file of at most 1 MiB is read: anything else in its place is neither read
// (a FIFO would block, a device grow without end) nor replaced, and the error names the file.
TEST_F(ProfileFileTest, AFileThatIsNoRegularOneOrTooLargeIsNeitherReadNorReplaced) {
    // Made in upper case while the object is opened as quelm.ini, so the checks also go through
    // the case-insensitive name match.
    const QString named = path(QStringLiteral("windows/QUELM.INI"));
    const struct {
        const char* title;
        std::function<void()> make;
        const char* cause;
    } cases[] = {
        {"folder", [&] { QDir().mkpath(named); }, "it is not a regular file"},
        {"fifo", [&] { ::mkfifo(QFile::encodeName(named).constData(), 0600); },
         "it is not a regular file"},
        {"link to a device", [&] { QFile::link(QStringLiteral("/dev/zero"), named); },
         "it is not a regular file"},
        {"too large",
         [&] { writeFile(QStringLiteral("windows/QUELM.INI"), QByteArray(1024 * 1024 + 1, ';')); },
         "it is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        // The windows folder is emptied and made again for each case so nothing of the last case
        // is left.
        QDir(path(QStringLiteral("windows"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("windows")));
        c.make();
        // Taken after make, to compare with what the failed calls leave behind.
        const QFileInfo before(named);
        const QString expected =
            QStringLiteral("Cannot read the ini file %1: %2").arg(named, QLatin1String(c.cause));
        // A new object for each case, so no cached read from an earlier case hides the error.
        ProfileFile file(QStringLiteral("quelm.ini"));
        EXPECT_EQ(errorTextOf([&] {
                      file.readString(QStringLiteral("Sage"), QStringLiteral("Rate1"), {});
                  }),
                  expected)
            << c.title;
        // The write fails with the read error too, since it reads the file before replacing it.
        EXPECT_EQ(errorTextOf([&] {
                      file.writeString(QStringLiteral("Sage"), QStringLiteral("Rate1"),
                                       QStringLiteral("1"));
                  }),
                  expected)
            << c.title;
        const QFileInfo after(named);
        // The same kind and size afterwards: a link stays a link and nothing was written in its
        // place.
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.title;
        EXPECT_EQ(after.isFile(), before.isFile()) << c.title;
        EXPECT_EQ(after.size(), before.size()) << c.title;
    }
}

// A file that exists but cannot be opened reads as a missing one, and is not replaced.
TEST_F(ProfileFileTest, AFileThatCannotBeOpenedGivesDefaultsAndIsNotReplaced) {
    const QString written = windowsFile(QStringLiteral("quelm.ini"), "[Sage]\r\nRate1=7\r\n");
    // All permissions are removed. A process that can still open the file anyway skips the test,
    // as the test's premise fails.
    QFile::setPermissions(written, QFileDevice::Permissions());
    if (QFile(written).open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "these tests may read any file";
    }
    ProfileFile file(QStringLiteral("quelm.ini"));
    // The read treats the unopenable file as missing and gives the default, while the write
    // refuses with a read error rather than replacing the file.
    EXPECT_EQ(file.readString(QStringLiteral("Sage"), QStringLiteral("Rate1"), QStringLiteral("d")),
              QLatin1String("d"));
    EXPECT_TRUE(errorTextOf([&] {
                    file.writeString(QStringLiteral("Sage"), QStringLiteral("Rate1"),
                                     QStringLiteral("1"));
                }).startsWith(QStringLiteral("Cannot read the ini file %1: ").arg(written)));
}

// However many keys are read, the file is read once; what the object writes it reads back.
TEST_F(ProfileFileTest, AFileIsReadOnceForAllItsKeys) {
    const QString written = windowsFile(QStringLiteral("quelm.ini"), "[Sage]\r\nRate1=7\r\n");
    ProfileFile file(QStringLiteral("quelm.ini"));
    EXPECT_EQ(file.readString(QStringLiteral("Sage"), QStringLiteral("Rate1"), {}),
              QLatin1String("7"));
    // The object read the file once, so removing the file does not change the next read.
    ASSERT_TRUE(QFile::remove(written));
    EXPECT_EQ(file.readString(QStringLiteral("Sage"), QStringLiteral("Rate1"), {}),
              QLatin1String("7"));
    // The write reads the file afresh; since it is gone, the new file holds Rate2 alone and Rate1
    // now falls back to the default.
    file.writeString(QStringLiteral("Sage"), QStringLiteral("Rate2"), QStringLiteral("8"));
    EXPECT_EQ(file.readString(QStringLiteral("Sage"), QStringLiteral("Rate2"), {}),
              QLatin1String("8"));
    EXPECT_EQ(file.readString(QStringLiteral("Sage"), QStringLiteral("Rate1"), QStringLiteral("d")),
              QLatin1String("d"))
        << "the write read the file afresh, without the key deleted meanwhile";
}

// A file an editor saved as UTF-8 with a byte-order mark keeps its first section, and stays
// UTF-8 when a program writes it.
TEST_F(ProfileFileTest, AByteOrderMarkMakesTheFileUtf8) {
    const QString written =
        windowsFile(QStringLiteral("quelm.ini"), "\xEF\xBB\xBF[Payroll]\r\nDir=/srv/\xC2\xA3\r\n");
    // The mark is not taken as part of the first line, so [Payroll] is found and its value decodes
    // as UTF-8.
    ProfileFile file(QStringLiteral("quelm.ini"));
    EXPECT_EQ(file.readString(QStringLiteral("Payroll"), QStringLiteral("Dir"), {}),
              QStringLiteral("/srv/\u00a3"));
    file.writeString(QStringLiteral("Payroll"), QStringLiteral("ID"), QStringLiteral("\u20ac"));
    // The mark is kept, and the new value is written as UTF-8 too.
    EXPECT_EQ(readFile(written),
              QByteArray("\xEF\xBB\xBF[Payroll]\r\nDir=/srv/\xC2\xA3\r\nID=\xE2\x82\xAC\r\n"));
}

TEST_F(ProfileFileTest, AFullDiskKeepsTheFileAndNamesTheCause) {
    // A disk for the windows folder that the test fills when it chooses; its cause() is the text
    // the failing write must report.
    quelm::testing::FullDisk disk(path(QStringLiteral("windows")));
    const QString file = windowsFile(QStringLiteral("QUELM.INI"), kSample);
    ProfileFile profile(QStringLiteral("quelm.ini"));
    // This write succeeds before the disk fills, and its result is what the failed write must
    // leave untouched.
    profile.writeString(QStringLiteral("Sage"), QStringLiteral("Rate1"), QStringLiteral("1"));
    const QByteArray before = readFile(file);
    disk.fill();

    EXPECT_EQ(errorTextOf([&] {
                  profile.writeString(QStringLiteral("Sage"), QStringLiteral("Rate1"),
                                      QStringLiteral("2"));
              }),
              QStringLiteral("Cannot write the ini file %1: %2").arg(file, disk.cause()));
    // The failed write leaves the file exactly as it was.
    EXPECT_EQ(readFile(file), before);
}

}  // namespace
}  // namespace quelm::profile
