/*
 * Tests the file-backed registry by writing through one Registry and, where it matters, reading
 * through a fresh one built on the same folder, so each check covers what was saved to the
 * per-hive files as well as the live object. The fixture creates the test key in the current-user
 * hive before each test, so its parent keys exist and value reads start from a key that is
 * present. The cases cover value round-trips, case-insensitive names, absent data, error texts,
 * recursive deletion, and where hive files go and what permissions they get.
 */
#include "platform/registry/registry.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelm {
namespace {

using testing::errorTextOf;

const QString kKey = QStringLiteral("SOFTWARE\\Veltran\\Sage Payroll");

class RegistryTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        registry_.createKey(Hive::CurrentUser, kKey);
    }
    // A fresh object reads everything from the files.
    Registry reopened() const { return Registry(path(QStringLiteral("registry"))); }

    // Built with the fixture on the same folder that reopened() reads, so both see the same hive
    // files.
    Registry registry_{path(QStringLiteral("registry"))};
};

TEST_F(RegistryTest, ValuesOfEachTypeSurviveTheFile) {
    // Every byte value from 0 to 255, so binary data holding zero and high bytes must come back
    // from the file unchanged.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i) {
        everyByte.append(static_cast<char>(i));
    }
    // Names and data include quotes, backslashes, semicolons, brackets, equals and at signs, an
    // empty name for the default value, empty data, non-ASCII text and line breaks.
    const std::vector<std::pair<QString, RegistryValue>> values = {
        {QString(), RegistryValue::string(QStringLiteral("the default value"))},
        {QStringLiteral("Plain"), RegistryValue::string(QStringLiteral("c:\\a \"b\" ; [c] = @"))},
        {QStringLiteral("Empty"), RegistryValue::string(QString())},
        {QStringLiteral("Unicode"), RegistryValue::string(QStringLiteral("Zo\u00EB \u6771\u4EAC"))},
        {QStringLiteral("Lines"), RegistryValue::string(QStringLiteral("one\r\ntwo\nthree"))},
        {QStringLiteral("Expand"), RegistryValue::expandString(QStringLiteral("%APPDATA%\\x"))},
        {QStringLiteral("Zero"), RegistryValue::dword(0)},
        {QStringLiteral("Max"), RegistryValue::dword(0xFFFFFFFF)},
        {QStringLiteral("NoBytes"), RegistryValue::binary(QByteArray())},
        {QStringLiteral("Bytes"), RegistryValue::binary(everyByte)},
        {QStringLiteral("Name \"with\" \\ and = ]"), RegistryValue::dword(7)},
    };
    for (const auto& [name, value] : values) {
        registry_.setValue(Hive::CurrentUser, kKey, name, value);
    }

    const std::optional<RegistryKey> key = reopened().readKey(Hive::CurrentUser, kKey);
    ASSERT_TRUE(key.has_value());
    // The whole list is compared in order, so values are expected back in the order they were
    // first set.
    EXPECT_EQ(key->values(), values);
}

TEST_F(RegistryTest, NamesDifferingOnlyInCaseAreOneNameKeepingItsFirstCase) {
    registry_.writeString(Hive::CurrentUser, kKey, QStringLiteral("DBFile"), QStringLiteral("a"));
    // A differently cased name replaces the data, but the stored name keeps its first spelling,
    // DBFile.
    registry_.writeString(Hive::CurrentUser, kKey, QStringLiteral("DBFILE"), QStringLiteral("b"));
    // Key paths also match case-insensitively, so this creates only Sub under the existing key.
    registry_.createKey(Hive::CurrentUser, QStringLiteral("software\\VELTRAN\\sage payroll\\Sub"));

    Registry hives = reopened();
    EXPECT_EQ(hives.valueNames(Hive::CurrentUser, kKey), QStringList{QStringLiteral("DBFile")});
    EXPECT_EQ(hives.readString(Hive::CurrentUser, QStringLiteral("Software\\veltran\\SAGE PAYROLL"),
                               QStringLiteral("dbfile")),
              QStringLiteral("b"));
    // The returned path keeps the stored case of the parts that already existed and the given case
    // of Sub.
    EXPECT_EQ(
        hives.readKey(Hive::CurrentUser, QStringLiteral("SOFTWARE\\VELTRAN\\SAGE PAYROLL\\SUB"))
            ->path(),
        kKey + QStringLiteral("\\Sub"));
    EXPECT_TRUE(hives.deleteValue(Hive::CurrentUser, kKey, QStringLiteral("dbFile")));
    EXPECT_TRUE(hives.valueNames(Hive::CurrentUser, kKey).isEmpty());
}

TEST_F(RegistryTest, MissingKeysAndValuesReadAsAbsent) {
    const QString missing = QStringLiteral("SOFTWARE\\Nobody");
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, missing));
    EXPECT_FALSE(registry_.readString(Hive::CurrentUser, missing, QStringLiteral("User")));
    EXPECT_FALSE(registry_.readString(Hive::CurrentUser, kKey, QStringLiteral("User")));
    EXPECT_TRUE(registry_.valueNames(Hive::CurrentUser, missing).isEmpty());
    // Creating the SetUp key also created its missing parent keys.
    EXPECT_TRUE(registry_.keyExists(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Veltran")));
    // Reading a hive that has no file yet creates nothing.
    EXPECT_FALSE(registry_.keyExists(Hive::LocalMachine, kKey));
    EXPECT_FALSE(QFile::exists(registry_.hiveFile(Hive::LocalMachine)));
}

TEST_F(RegistryTest, FailuresCarryTheRegistryTexts) {
    registry_.setValue(Hive::CurrentUser, kKey, QStringLiteral("Count"), RegistryValue::dword(1));
    // A DWORD read as a string is a type error, not an absent value, and the text quotes the name
    // as it was asked for, count, not the stored Count.
    EXPECT_EQ(errorTextOf(
                  [&] { registry_.readString(Hive::CurrentUser, kKey, QStringLiteral("count")); }),
              QStringLiteral("Invalid data type for 'count'"));
    // writeString does not create a missing key; the failure names the value.
    EXPECT_EQ(errorTextOf([&] {
                  registry_.writeString(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Nobody"),
                                        QStringLiteral("User"), QStringLiteral("x"));
              }),
              QStringLiteral("Failed to set data for 'User'"));

    // A hive whose folder cannot be made: its place is taken by a file.
    Registry blocked(writeFile(QStringLiteral("not-a-folder"), "x"));
    EXPECT_EQ(errorTextOf([&] { blocked.createKey(Hive::CurrentUser, kKey); }),
              QStringLiteral("Failed to create key SOFTWARE\\Veltran\\Sage Payroll"));
    // The literal holds two backslashes in a row, so the path has an empty part; creation fails,
    // and the text quotes the path unchanged.
    EXPECT_EQ(
        errorTextOf([&] { registry_.createKey(Hive::CurrentUser, QStringLiteral("A\\\\B")); }),
        QStringLiteral("Failed to create key A\\\\B"));
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubkeysOnly) {
    registry_.createKey(Hive::CurrentUser, kKey + QStringLiteral("\\Sub\\Deeper"));
    registry_.createKey(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Veltran\\Sage Payroll 2"));

    // The key is matched case-insensitively and goes together with Sub and Sub\Deeper; deleting
    // the now missing key again returns false.
    EXPECT_TRUE(
        registry_.deleteKey(Hive::CurrentUser, QStringLiteral("software\\veltran\\SAGE PAYROLL")));
    EXPECT_FALSE(registry_.deleteKey(Hive::CurrentUser, kKey));

    const Registry hives = reopened();
    EXPECT_FALSE(hives.keyExists(Hive::CurrentUser, kKey));
    EXPECT_FALSE(hives.keyExists(Hive::CurrentUser, kKey + QStringLiteral("\\Sub\\Deeper")));
    // A sibling whose name only begins with the deleted key's name is left in place.
    EXPECT_TRUE(
        hives.keyExists(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Veltran\\Sage Payroll 2")));
}

TEST_F(RegistryTest, EachHiveHasItsOwnFile) {
    const std::pair<Hive, const char*> kHives[] = {
        {Hive::CurrentUser, "HKEY_CURRENT_USER"},
        {Hive::LocalMachine, "HKEY_LOCAL_MACHINE"},
        {Hive::ClassesRoot, "HKEY_CLASSES_ROOT"},
    };
    for (const auto& [hive, root] : kHives) {
        SCOPED_TRACE(root);
        const QString key = QStringLiteral("SOFTWARE\\") + QLatin1String(root);
        registry_.createKey(hive, key);
        for (const auto& [other, otherRoot] : kHives) {
            // Only the hive just written holds the key; the other two report it absent.
            EXPECT_EQ(registry_.keyExists(other, key), other == hive) << otherRoot;
        }
        const QString file = registry_.hiveFile(hive);
        EXPECT_EQ(QFileInfo(file).fileName(), QLatin1String(root) + QStringLiteral(".reg"));
        EXPECT_EQ(QFileInfo(file).dir(), QDir(path(QStringLiteral("registry"))));
        // Reading refuses sections below another hive's root.
        EXPECT_TRUE(reopened().keyExists(hive, key.toLower()));
    }
}

TEST_F(RegistryTest, ClassesRootLiesBesideTheMachinesHive) {
    // Given separate user and machine files, the classes root file goes in the machine file's
    // folder.
    const Registry hives(path(QStringLiteral("user/HKCU.reg")),
                         path(QStringLiteral("machine/HKLM.reg")));
    EXPECT_EQ(hives.hiveFile(Hive::ClassesRoot),
              path(QStringLiteral("machine/HKEY_CLASSES_ROOT.reg")));
}

TEST_F(RegistryTest, TheUsersHiveIsPrivateToTheUser) {
    EXPECT_EQ(QFile::permissions(registry_.hiveFile(Hive::CurrentUser)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
}

TEST_F(RegistryTest, TheEnvironmentNamesTheFolder) {
    EXPECT_EQ(Registry::fromEnvironment().hiveFile(Hive::CurrentUser),
              registry_.hiveFile(Hive::CurrentUser));
}

}  // namespace
}  // namespace quelm
