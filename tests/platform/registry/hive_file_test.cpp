/*
 * Checks how Registry keeps each hive as a registry-editor export file in its folder: the exact
 * text it writes, how it reads hand-written UTF-8 files, and how it guards the file on disk. The
 * HiveFileTest fixture builds a new Registry over the temporary folder's registry subfolder for
 * each call and decodes the current user's hive from UTF-16LE. Further tests cover a full disk,
 * the permissions of the hive and of folders made for it, special files and symbolic links, a
 * depth limit and malformed input; each checks the exact error text and, where a change fails,
 * that the file's bytes stay as they were.
 */
#include "platform/registry/registry.h"
#include "tests/support/error_text.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace quelm {
namespace {

using testing::errorTextOf;

// Three levels deep, so writing it makes the program emit each ancestor key as a section of its
// own.
const QString kKey = QStringLiteral("SOFTWARE\\Veltran\\Sage Payroll");

class HiveFileTest : public testing::TempFolderTest {
protected:
    Registry registry() const { return Registry(path(QStringLiteral("registry"))); }
    // The path Registry itself uses for the current user's hive.
    QString userHive() const { return registry().hiveFile(Hive::CurrentUser); }
    QString userHiveText() const {
        const QByteArray bytes = readFile(userHive());
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns a value; the text is still decoded so the comparison shows what was written.
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16LE with its byte order mark";
        // mid(2) drops the byte order mark so it does not appear as a U+FEFF character at the
        // start of the text.
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    }
};

TEST_F(HiveFileTest, IsWrittenAsARegistryExportFile) {
    Registry hives = registry();
    hives.createKey(Hive::CurrentUser, kKey);
    // An empty value name is the key's default value, written as @.
    hives.writeString(Hive::CurrentUser, kKey, QString(), QStringLiteral("default"));
    // Backslashes and quotes in string data are each escaped with a backslash in the file.
    hives.writeString(Hive::CurrentUser, kKey, QStringLiteral("Path"),
                      QStringLiteral("c:\\sage \"data\""));
    // A dword is written as eight lowercase hex digits: 10 becomes 0000000a.
    hives.setValue(Hive::CurrentUser, kKey, QStringLiteral("Count"), RegistryValue::dword(10));
    // Expandable strings are written as hex(2) bytes of UTF-16LE with a terminating zero: %A%
    // gives 25,00,41,00,25,00 and then 00,00.
    hives.setValue(Hive::CurrentUser, kKey, QStringLiteral("Expand"),
                   RegistryValue::expandString(QStringLiteral("%A%")));
    hives.setValue(Hive::CurrentUser, kKey, QStringLiteral("Blob"),
                   RegistryValue::binary(QByteArray("\x01\xab", 2)));

    // Values appear in the order they were set, and every section, the hive's root included, is
    // followed by a blank line.
    EXPECT_EQ(userHiveText(),
              QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER]\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\SOFTWARE]\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\SOFTWARE\\Veltran]\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\SOFTWARE\\Veltran\\Sage Payroll]\r\n"
                             "@=\"default\"\r\n"
                             "\"Path\"=\"c:\\\\sage \\\"data\\\"\"\r\n"
                             "\"Count\"=dword:0000000a\r\n"
                             "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                             "\"Blob\"=hex:01,ab\r\n"
                             "\r\n"));
}

TEST_F(HiveFileTest, LongHexDataIsWrappedWithContinuationLines) {
    // Bytes 0 to 99, so the last two are 0x62 and 0x63.
    QByteArray bytes;
    for (int i = 0; i < 100; ++i) {
        bytes.append(static_cast<char>(i));
    }
    Registry hives = registry();
    hives.createKey(Hive::CurrentUser, kKey);
    hives.setValue(Hive::CurrentUser, kKey, QStringLiteral("Blob"), RegistryValue::binary(bytes));

    // The value's first line directly follows its key's section header.
    const QStringList lines = userHiveText().split(QStringLiteral("\r\n"));
    const qsizetype first = lines.indexOf(QStringLiteral("[HKEY_CURRENT_USER\\") + kKey + "]") + 1;
    EXPECT_TRUE(lines.at(first).startsWith(QStringLiteral("\"Blob\"=hex:00,01,")));
    qsizetype line = first;
    // Each line ending in ',\' continues onto the next; the loop stops on the value's last line.
    for (; lines.at(line).endsWith(QStringLiteral(",\\")); ++line) {
        EXPECT_LE(lines.at(line).size(), 80);
        EXPECT_TRUE(line == first || lines.at(line).startsWith(QStringLiteral("  ")));
    }
    // About 300 characters of hex cannot fit in fewer than four lines of at most 80, so at least
    // three lines must end in a continuation.
    EXPECT_GT(line, first + 2);
    EXPECT_TRUE(lines.at(line).endsWith(QStringLiteral("62,63")));
    // The joined lines read back as the original bytes, and 'blob' finds 'Blob' because value
    // names match regardless of case.
    EXPECT_EQ(Registry(path(QStringLiteral("registry")))
                  .value(Hive::CurrentUser, kKey, QStringLiteral("blob"))
                  ->bytes,
              bytes);
}

TEST_F(HiveFileTest, ReadsAHandWrittenUtf8File) {
    // LF line ends, no byte order mark, a comment line, an upper-case DWORD prefix and UTF-8 text
    // are all accepted.
    writeFile(QStringLiteral("registry/HKEY_LOCAL_MACHINE.reg"),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "; the payroll program\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
              "Paths\\PAYROLL.EXE]\n"
              "@=\"C:\\\\Payroll\\\\PAYROLL.EXE\"\n"
              "\"Path\"=\"C:\\\\Payroll\"\n"
              "\"Size\"=DWORD:0001E0C0\n"
              "\"Home\"=hex(2):25,00,48,00,\\\n"
              "  4f,00,25,00,00,00\n"
              "\"Owner\"=\"Zo\xc3\xab\"\n");
    // Key paths also match regardless of case.
    const QString key =
        QStringLiteral("software\\microsoft\\windows\\currentversion\\app paths\\payroll.exe");
    const Registry hives = registry();
    EXPECT_EQ(hives.readString(Hive::LocalMachine, key, QString()),
              QStringLiteral("C:\\Payroll\\PAYROLL.EXE"));
    EXPECT_EQ(hives.readString(Hive::LocalMachine, key, QStringLiteral("PATH")),
              QStringLiteral("C:\\Payroll"));
    // DWORD:0001E0C0 reads as 0x1E0C0, so upper-case hex digits are accepted too.
    EXPECT_EQ(hives.value(Hive::LocalMachine, key, QStringLiteral("Size")),
              RegistryValue::dword(0x1E0C0));
    // The value split over two lines is joined before it is decoded.
    EXPECT_EQ(hives.value(Hive::LocalMachine, key, QStringLiteral("Home")),
              RegistryValue::expandString(QStringLiteral("%HO%")));
    EXPECT_EQ(hives.readString(Hive::LocalMachine, key, QStringLiteral("Owner")),
              QStringLiteral("Zo\u00EB"));
    // A key implied by a deeper section header exists though the file has no section for it.
    EXPECT_TRUE(hives.keyExists(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft")));
}

TEST_F(HiveFileTest, AFullDiskKeepsTheHiveAndNamesTheCauseAndFile) {
    const QString folder = path(QStringLiteral("registry"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The disk is filled only after a first write succeeds, so the hive exists with a known copy.
    testing::FullDisk disk(folder);
    Registry hives = registry();
    hives.createKey(Hive::CurrentUser, kKey);
    hives.writeString(Hive::CurrentUser, kKey, QStringLiteral("User"), QStringLiteral("MANAGER"));
    const QByteArray before = readFile(userHive());
    disk.fill();

    // The error names the value, the hive file and the cause FullDisk reports, in that order.
    EXPECT_EQ(errorTextOf([&] {
                  hives.writeString(Hive::CurrentUser, kKey, QStringLiteral("Password"),
                                    QStringLiteral("secret"));
              }),
              QStringLiteral("Failed to set data for 'Password': cannot write %1: %2")
                  .arg(userHive(), disk.cause()));
    // Byte for byte the same, so the failed write neither truncated nor replaced the earlier copy.
    EXPECT_EQ(readFile(userHive()), before);
}

// The scrambled password only obscures it: the file's permissions protect it.
TEST_F(HiveFileTest, TheUsersHiveIsOwnerOnlyOnceWrittenWhateverItWasBefore) {
    // An empty file is accepted as a hive; it starts readable by group and others.
    const QString hive = writeFile(QStringLiteral("registry/HKEY_CURRENT_USER.reg"), "");
    ASSERT_TRUE(QFile::setPermissions(hive, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Registry hives = registry();
    hives.createKey(Hive::CurrentUser, kKey);
    hives.writeString(Hive::CurrentUser, kKey, QStringLiteral("Password"), QStringLiteral("x"));
    // Qt's ReadUser and WriteUser describe the current user rather than the owner, so they are
    // masked off; the group and other bits must be gone.
    EXPECT_EQ(QFile::permissions(hive) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Values of every type the system does not use, as the registry editor exports them.
constexpr char kOtherTypes[] =
    "\"None\"=hex(0):\r\n"
    "\"Multi\"=hex(7):41,00,00,00,42,00,00,00,00,00\r\n"
    "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\r\n"
    "\"Big\"=hex(5):00,00,00,01\r\n"
    "\"Little\"=hex(4):01,00,00,00\r\n"
    "\"Link\"=hex(6):41,00\r\n"
    "\"Resources\"=hex(8):01\r\n"
    "\"Requirements\"=hex(a):02\r\n"
    "\"Odd\"=hex(2):41\r\n"
    "\"Binary\"=hex:ff\r\n"
    "\"Number\"=dword:00000010\r\n"
    "\"Text\"=\"t\"\r\n";

TEST_F(HiveFileTest, ReadsEveryValueTypeAndWritesBackWhatItDoesNotUse) {
    // With deletions, as an export that is meant to be imported holds them.
    writeFile(QStringLiteral("registry/HKEY_CURRENT_USER.reg"),
              QByteArray("Windows Registry Editor Version 5.00\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Old]\r\n"
                         "\"Gone\"=\"soon\"\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Old\\Below]\r\n"
                         "\r\n"
                         "[-HKEY_CURRENT_USER\\Old]\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\A]\r\n") +
                  kOtherTypes + "\"Deleted\"=\"x\"\r\n\"Deleted\"=-\r\n");
    // Reading applies the file's deletions: the [-...] section removes Old with its subkey, and
    // '=-' removes Deleted.
    Registry hives = registry();
    // Type 7 comes back as raw bytes with its type number, and 'multi' finds 'Multi'.
    EXPECT_EQ(hives.value(Hive::CurrentUser, QStringLiteral("A"), QStringLiteral("multi")),
              RegistryValue::other(7, QByteArray("A\0\0\0B\0\0\0\0\0", 10)));
    EXPECT_EQ(hives.readString(Hive::CurrentUser, QStringLiteral("A"), QStringLiteral("Text")),
              QStringLiteral("t"));
    // A qword is not read as text; the error names the value.
    EXPECT_EQ(errorTextOf([&] {
                  hives.readString(Hive::CurrentUser, QStringLiteral("A"), QStringLiteral("Qword"));
              }),
              QStringLiteral("Invalid data type for 'Qword'"));
    EXPECT_FALSE(hives.keyExists(Hive::CurrentUser, QStringLiteral("Old")));
    EXPECT_FALSE(hives.value(Hive::CurrentUser, QStringLiteral("A"), QStringLiteral("Deleted")));

    // The rewrite drops the deleted key and value, writes every other-type value back exactly as
    // it was read and in the same order, and puts the new value after them.
    hives.writeString(Hive::CurrentUser, QStringLiteral("A"), QStringLiteral("User"),
                      QStringLiteral("MANAGER"));
    EXPECT_EQ(userHiveText(), QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                                             "\r\n"
                                             "[HKEY_CURRENT_USER]\r\n"
                                             "\r\n"
                                             "[HKEY_CURRENT_USER\\A]\r\n") +
                                  QString::fromLatin1(kOtherTypes) +
                                  QStringLiteral("\"User\"=\"MANAGER\"\r\n\r\n"));
}

// The data may be the scrambled password: an error names the file, line and value only.
TEST_F(HiveFileTest, AMalformedValueIsNamedButItsDataNeverShown) {
    // The error must name this value without quoting any of its bytes.
    const QString file = writeFile(QStringLiteral("registry/HKEY_CURRENT_USER.reg"),
                                   "Windows Registry Editor Version 5.00\r\n"
                                   "[HKEY_CURRENT_USER\\A]\r\n"
                                   "\"Password\"=hex:19,22,E5,2A,zz\r\n");
    EXPECT_EQ(errorTextOf([&] { registry().readKey(Hive::CurrentUser, QStringLiteral("A")); }),
              QStringLiteral("Malformed registry file %1, line 3: value \"Password\": the data is "
                             "not hexadecimal bytes")
                  .arg(file));
}

TEST_F(HiveFileTest, KeyPathsAreAtMost512LevelsDeep) {
    const auto hiveOfDepth = [](int levels) {
        QByteArray text = "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER";
        for (int level = 0; level < levels; ++level) {
            text += "\\k";
        }
        return text + "]\r\n";
    };
    const QString file =
        writeFile(QStringLiteral("registry/HKEY_CURRENT_USER.reg"), hiveOfDepth(512));
    // 512 levels are read, confirmed by a shorter ancestor path.
    EXPECT_TRUE(registry().keyExists(Hive::CurrentUser, QStringLiteral("k\\k")));
    writeFile(QStringLiteral("registry/HKEY_CURRENT_USER.reg"), hiveOfDepth(513));
    // 513 levels fail as the file is read, even when asking about a key one level deep.
    EXPECT_EQ(errorTextOf([&] { registry().keyExists(Hive::CurrentUser, QStringLiteral("k")); }),
              QStringLiteral("Malformed registry file %1, line 2: the key path is deeper than 512 "
                             "levels")
                  .arg(file));
}

// Neither blocks nor reads without end.
TEST_F(HiveFileTest, OnlyARegularFileIsReadAsAHive) {
    // Encoded in the file system's name encoding for the POSIX calls below.
    const QByteArray hive = QFile::encodeName(userHive());
    // A FIFO, a symbolic link to an endless device and a folder; since the user's own link to a
    // regular file is read elsewhere, the link case shows that the type of what the link names is
    // judged.
    const std::function<bool()> makeSpecial[] = {
        [&] { return ::mkfifo(hive.constData(), 0600) == 0; },
        [&] { return ::symlink("/dev/zero", hive.constData()) == 0; },
        [&] { return QDir().mkdir(userHive()); },
    };
    for (const auto& make : makeSpecial) {
        // ASSERT so a maker that fails stops the test rather than leaving the next one to meet an
        // existing path.
        ASSERT_TRUE(make());
        EXPECT_EQ(
            errorTextOf([&] { registry().keyExists(Hive::CurrentUser, QStringLiteral("A")); }),
            QStringLiteral("Cannot read registry file %1: it is not a regular file")
                .arg(userHive()));
        // QFile::remove deletes a FIFO or link itself, not what it names; a folder needs rmdir
        // instead.
        ASSERT_TRUE(QFile::remove(userHive()) || QDir().rmdir(userHive()));
    }
}

// Another user's uid, for files that must not be written through.
constexpr uid_t kOtherUser = 65534;

// One combination of who owns the hive's symbolic link and its target, whether the target exists,
// and whether the program must write through the link.
struct LinkedHiveCase {
    const char* name;
    // When set, the link is handed to kOtherUser with lchown.
    bool linkIsOthers;
    // When set, the target is handed to kOtherUser with chown.
    bool targetIsOthers;
    bool targetExists;
    // Whether createKey must succeed; otherwise the exact refusal and an untouched target are
    // checked.
    bool written;
};

class LinkedHiveTest : public HiveFileTest, public ::testing::WithParamInterface<LinkedHiveCase> {};

TEST_P(LinkedHiveTest, IsWrittenThroughOnlyWhenLinkAndTargetAreTheUsers) {
    const LinkedHiveCase& given = GetParam();
    // Handing a file to another user needs the superuser, so those cases are skipped for anyone
    // else.
    if ((given.linkIsOthers || given.targetIsOthers) && ::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file to another user";
    }
    // The link is made by hand, so the hive's folder must exist first.
    QDir().mkpath(path(QStringLiteral("registry")));
    // Outside the registry folder, so the link names a file the program did not make.
    const QString target = path(QStringLiteral("elsewhere.reg"));
    const QByteArray targetBytes = "Windows Registry Editor Version 5.00\r\n\r\n";
    if (given.targetExists) {
        writeFile(QStringLiteral("elsewhere.reg"), targetBytes);
        ASSERT_TRUE(!given.targetIsOthers ||
                    ::chown(QFile::encodeName(target).constData(), kOtherUser, kOtherUser) == 0);
    }
    const QByteArray link = QFile::encodeName(userHive());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), link.constData()), 0);
    // lchown changes the owner of the link itself rather than of what it names.
    ASSERT_TRUE(!given.linkIsOthers || ::lchown(link.constData(), kOtherUser, kOtherUser) == 0);

    Registry hives = registry();
    // errorTextOf gives kNoError's text when nothing is thrown, which the written case compares
    // against.
    const QString failure = errorTextOf([&] { hives.createKey(Hive::CurrentUser, kKey); });

    struct stat status = {};
    // lstat examines the link itself; had the program put a new file at the hive's path, this
    // would find a regular file.
    ASSERT_EQ(::lstat(link.constData(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link itself is never replaced";
    if (given.written) {
        EXPECT_EQ(failure, QString::fromLatin1(testing::kNoError));
        // Reading through the link finds the key, so the target received the write.
        EXPECT_TRUE(hives.keyExists(Hive::CurrentUser, kKey));
        return;
    }
    // The refusal names the key, the link and the target as given to symlink.
    EXPECT_EQ(failure,
              QStringLiteral("Failed to create key %1: the registry file %2 is a symbolic link to "
                             "%3; it is written only when the link and an existing file it names "
                             "both belong to the user running the program")
                  .arg(kKey, userHive(), target));
    // A dangling link's target is not created by the refusal.
    EXPECT_EQ(QFileInfo::exists(target), given.targetExists);
    if (given.targetExists) {
        // The existing target keeps both its bytes and its owner.
        EXPECT_EQ(readFile(target), targetBytes);
        struct stat targetStatus = {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &targetStatus), 0);
        EXPECT_EQ(targetStatus.st_uid, given.targetIsOthers ? kOtherUser : ::geteuid());
    }
}

// Only the user's own link to the user's existing file is written through; a dangling link,
// another user's target and another user's link are all refused.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkedHiveTest,
    ::testing::Values(LinkedHiveCase{"TheUsersOwn", false, false, true, true},
                      LinkedHiveCase{"Dangling", false, false, false, false},
                      LinkedHiveCase{"ToAnotherUsersFile", false, true, true, false},
                      LinkedHiveCase{"AnotherUsersLink", true, false, true, false}),
    [](const ::testing::TestParamInfo<LinkedHiveCase>& caseInfo) { return caseInfo.param.name; });

// The folders may hold the scrambled payroll password; a permissive umask must not open them.
TEST_F(HiveFileTest, FoldersMadeForAHiveAreTheOwnersOnlyWhateverTheUmask) {
    // With umask 0 the folders would get every permission bit unless the program sets them itself;
    // the old mask is restored right after so later tests are unaffected.
    const mode_t saved = ::umask(0);
    // None of the three folders exists yet, so createKey must make all of them.
    Registry hives(path(QStringLiteral("made/for/hives")));
    hives.createKey(Hive::CurrentUser, kKey);
    ::umask(saved);
    for (const QString& folder :
         {QStringLiteral("made"), QStringLiteral("made/for"), QStringLiteral("made/for/hives")}) {
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(path(folder)).constData(), &status), 0);
        // 07777 keeps the permission, setuid, setgid and sticky bits, so owner read, write and
        // search must be all that remains.
        EXPECT_EQ(status.st_mode & 07777, 0700u) << folder.toStdString();
    }
}

// Where a path lands when HOME is not set.
TEST_F(HiveFileTest, NoFolderIsMadeAtTheFileSystemsRoot) {
    // A folder directly under / made unique by the process id.
    const QString top = QStringLiteral("/quelm-hive-test-%1").arg(::getpid());
    Registry hives(top + QStringLiteral("/quelm"));
    // The refusal names the topmost folder that would be new, not the hive's folder below it.
    EXPECT_EQ(errorTextOf([&] { hives.createKey(Hive::CurrentUser, kKey); }),
              QStringLiteral("Failed to create key %1: the folder %2 would be made at the file "
                             "system's root (is HOME set?)")
                  .arg(kKey, top));
    // Nothing is made before the refusal.
    EXPECT_FALSE(QFileInfo::exists(top));
    // Removes the folder should it have been made after all.
    QDir(top).removeRecursively();
}

// One malformed file and the line its error must name.
struct MalformedCase {
    const char* what;
    bool header;       // whether the file starts with the format's header line
    const char* body;  // what follows it
    int line;
};

class MalformedHiveTest : public HiveFileTest,
                          public ::testing::WithParamInterface<MalformedCase> {};

// A malformed hive is reported, by reads and by changes alike, and never replaced.
TEST_P(MalformedHiveTest, NamesTheFileAndLineAndLeavesTheFileAlone) {
    // The body is made a QByteArray so the ternary's const char* can be joined to it with +.
    const QByteArray content =
        (GetParam().header ? "Windows Registry Editor Version 5.00\r\n" : "") +
        QByteArray(GetParam().body);
    const QString file = writeFile(QStringLiteral("registry/HKEY_CURRENT_USER.reg"), content);
    // Only this prefix is compared; the reason after it differs from case to case.
    const QString expected =
        QStringLiteral("Malformed registry file %1, line %2: ").arg(file).arg(GetParam().line);
    Registry hives = registry();
    const QString readFailure =
        errorTextOf([&] { hives.readKey(Hive::CurrentUser, QStringLiteral("A")); });
    EXPECT_TRUE(readFailure.startsWith(expected)) << "read: " << readFailure.toStdString();
    // A change parses the file too and fails the same way rather than replacing it with a new
    // hive.
    const QString writeFailure = errorTextOf([&] {
        hives.writeString(Hive::CurrentUser, QStringLiteral("A"), QStringLiteral("N"),
                          QStringLiteral("v"));
    });
    EXPECT_TRUE(writeFailure.startsWith(expected)) << "written: " << writeFailure.toStdString();
    // Both failures leave every byte of the file in place.
    EXPECT_EQ(readFile(file), content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedHiveTest,
    ::testing::Values(
        MalformedCase{"NoHeader", false, "\r\n[HKEY_CURRENT_USER\\A]\r\n", 2},
        MalformedCase{"UnknownHeader", false, "REGEDIT5\r\n", 1},
        MalformedCase{"ValueBeforeKey", true, "\r\n\"N\"=\"v\"\r\n", 3},
        MalformedCase{"SingleBackslash", true,
                      "\r\n[HKEY_CURRENT_USER\\A]\r\n\"P\"=\"C:\\Sage\"\r\n", 4},
        MalformedCase{"NoClosingQuote", true, "\r\n[HKEY_CURRENT_USER\\A]\r\n\"P\"=\"text\r\n", 4},
        MalformedCase{"OtherHive", true, "\r\n[HKEY_LOCAL_MACHINE\\A]\r\n", 3},
        MalformedCase{"EmptyKeyName", true, "\r\n[HKEY_CURRENT_USER\\A\\\\B]\r\n", 3},
        MalformedCase{"BadDword", true, "[HKEY_CURRENT_USER\\A]\r\n\"N\"=dword:12345678a\r\n", 3},
        MalformedCase{"BadHexByte", true, "[HKEY_CURRENT_USER\\A]\r\n\"N\"=hex:01,2g\r\n", 3},
        MalformedCase{"BadQwordByte", true, "[HKEY_CURRENT_USER\\A]\r\n\"N\"=hex(b):01,2g\r\n", 3},
        MalformedCase{"BadHexType", true, "[HKEY_CURRENT_USER\\A]\r\n\"N\"=hex(7x):00,00\r\n", 3},
        MalformedCase{"ContinuedPastEnd", true, "[HKEY_CURRENT_USER\\A]\r\n\"N\"=hex:01,\\", 3},
        MalformedCase{"StrayText", true, "[HKEY_CURRENT_USER\\A]\r\nN=1\r\n", 3},
        // '#' starts a comment line only: after data, or inside a continued value, it is wrong.
        MalformedCase{"HashAfterAString", true, "[HKEY_CURRENT_USER\\A]\r\n\"N\"=\"v\" # note\r\n",
                      3},
        MalformedCase{"HashAfterADword", true,
                      "[HKEY_CURRENT_USER\\A]\r\n\"N\"=dword:00000001 #\r\n", 3},
        MalformedCase{"HashAfterHexData", true, "[HKEY_CURRENT_USER\\A]\r\n\"N\"=hex:01 # note\r\n",
                      3},
        MalformedCase{"HashLineInAContinuedValue", true,
                      "[HKEY_CURRENT_USER\\A]\r\n\"N\"=hex:01,\\\r\n# note\r\n  02\r\n", 4},
        MalformedCase{"OlderFormBadValue", false,
                      "REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n\"N\"=dword:x\r\n", 3},
        MalformedCase{"NotText", true, "[HKEY_CURRENT_USER\\A]\r\n\"N\"=\"\xff\xfe\xfd\"\r\n", 3}),
    [](const ::testing::TestParamInfo<MalformedCase>& caseInfo) { return caseInfo.param.what; });

}  // namespace
}  // namespace quelm
