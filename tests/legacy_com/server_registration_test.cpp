/*
 * Checks the registry entries that registerServer writes for the in-process class and the ones
 * unregisterServer takes away. A Registry rooted in a temporary folder gives each test an empty
 * set of hive files. The fixture can read single values from the classes-root hive and can also
 * read that hive's raw file bytes. Comparing those bytes before and after a series of calls shows
 * that nothing else was touched. The tests expect registration to write only to that hive, to be
 * repeatable, to move the server path when called again with another library, and to throw Error
 * without altering a hive file it cannot parse.
 */
#include "legacy_com/server_registration.h"

#include "common/error.h"

#include "platform/registry/registry.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quelm::legacy {
namespace {

// The library path that registration stores as the server location and as the type library's win32
// entry; the expected HELPDIR, /opt/quelm/sage, is this path's folder.
const QString kLibrary = QStringLiteral("/opt/quelm/sage/Plimsey.so");

class ServerRegistrationTest : public quelm::testing::TempFolderTest {
protected:
    // A missing key or value reads as the literal "(none)", so a failed expectation prints a
    // readable marker instead of an empty string; an empty name selects the unnamed value, as most
    // rows of the expectation table use it.
    QString classesValue(const QString& key, const QString& name = {}) const {
        return registry.readString(Hive::ClassesRoot, key, name).value_or(QStringLiteral("(none)"));
    }
    // Yields an empty array when the file cannot be opened, for example before anything was
    // written, so "no hive yet" compares equal across calls.
    QByteArray classesFile() const {
        QFile file(registry.hiveFile(Hive::ClassesRoot));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Keys of other servers, beside and below the ones the class uses.
    void writeForeignKeys() {
        // Each entry sits beside or below the same top-level keys the registration uses (CLSID,
        // TypeLib, Interface) or is a sibling name key with its own Clsid, so unregistering has to
        // delete only its own subkeys and not whole branches.
        const std::pair<const char*, const char*> kForeign[] = {
            {"CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32", "/other/lib.so"},
            {"TypeLib\\{00000000-1111-2222-3333-555555555555}\\2.0", "Other library"},
            {"Interface\\{00000000-1111-2222-3333-666666666666}", "_Other"},
            {"Other.Thing\\Clsid", "{00000000-1111-2222-3333-444444444444}"},
        };
        for (const auto& [key, value] : kForeign) {
            registry.createKey(Hive::ClassesRoot, QLatin1String(key));
            registry.writeString(Hive::ClassesRoot, QLatin1String(key), {}, QLatin1String(value));
        }
    }

    // Built from a subfolder of this test's temporary folder, so every hive is a separate file
    // there, found with hiveFile.
    Registry registry{path(QStringLiteral("registry"))};
};

TEST_F(ServerRegistrationTest, WritesTheClassItsNamesAndItsTypeLibrary) {
    registerServer(registry, kLibrary);
    const QString server = QStringLiteral("CLSID\\{7CE61A7A-9480-4E74-B22F-23CBAAEEB295}");
    const QString library = QStringLiteral("TypeLib\\{11A056B2-62E8-418F-825A-1817ECD76BDF}\\1.0");
    const QString dual = QStringLiteral("Interface\\{17C5031E-15B4-48B7-9C1E-F9E1B85B0DF2}");
    // The entries point at one another: the name key's Clsid repeats the server key's GUID, and
    // the class's TypeLib value repeats the type library key's GUID and version.
    const struct {
        QString key;
        QString name;
        QString value;
    } kExpected[] = {
        {server, {}, QStringLiteral("PayrollSDO")},
        {server + QStringLiteral("\\InprocServer32"), {}, kLibrary},
        {server + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
         QStringLiteral("Apartment")},
        {server + QStringLiteral("\\ProgID"), {}, QStringLiteral("Plimsey.PayrollSDO")},
        {server + QStringLiteral("\\TypeLib"),
         {},
         QStringLiteral("{11A056B2-62E8-418F-825A-1817ECD76BDF}")},
        {server + QStringLiteral("\\Version"), {}, QStringLiteral("1.0")},
        {QStringLiteral("Plimsey.PayrollSDO"), {}, QStringLiteral("PayrollSDO")},
        {QStringLiteral("Plimsey.PayrollSDO\\Clsid"),
         {},
         QStringLiteral("{7CE61A7A-9480-4E74-B22F-23CBAAEEB295}")},
        {library, {}, QStringLiteral("Veltran Sage Payroll Interface V4.2")},
        {library + QStringLiteral("\\0\\win32"), {}, kLibrary},
        {library + QStringLiteral("\\FLAGS"), {}, QStringLiteral("0")},
        {library + QStringLiteral("\\HELPDIR"), {}, QStringLiteral("/opt/quelm/sage")},
        {dual, {}, QStringLiteral("_PayrollSDO")},
        {dual + QStringLiteral("\\ProxyStubClsid32"),
         {},
         QStringLiteral("{00020424-0000-0000-C000-000000000046}")},
        {dual + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), QStringLiteral("1.0")},
    };
    for (const auto& expected : kExpected) {
        // The key and value name are streamed on failure, so the message says which of the many
        // rows differed.
        EXPECT_EQ(classesValue(expected.key, expected.name), expected.value)
            << expected.key.toStdString() << " " << expected.name.toStdString();
    }
    // Classes are registered in their own hive only.
    EXPECT_FALSE(QFile::exists(registry.hiveFile(Hive::LocalMachine)));
    // For the current-user hive only the absence of the server key is checked, not the absence of
    // the file.
    EXPECT_FALSE(registry.keyExists(Hive::CurrentUser, server));
}

TEST_F(ServerRegistrationTest, UnregisteringRemovesExactlyWhatRegistrationWrote) {
    writeForeignKeys();
    const QByteArray before = classesFile();
    // Registering twice must leave no duplicate entry that a single unregister call would miss.
    registerServer(registry, kLibrary);
    registerServer(registry, kLibrary);
    // Guards against the round trip passing only because registration wrote nothing.
    EXPECT_NE(classesFile(), before);
    unregisterServer(registry);
    EXPECT_EQ(classesFile(), before);
    // Again: nothing left to remove, nothing else touched.
    unregisterServer(registry);
    EXPECT_EQ(classesFile(), before);
}

TEST_F(ServerRegistrationTest, RegisteringAgainFromElsewhereMovesThePath) {
    // The second call overwrites the InprocServer32 default value instead of keeping the first
    // path.
    registerServer(registry, kLibrary);
    registerServer(registry, QStringLiteral("/usr/lib/quelm/Plimsey.so"));
    EXPECT_EQ(classesValue(
                  QStringLiteral("CLSID\\{7CE61A7A-9480-4E74-B22F-23CBAAEEB295}\\InprocServer32")),
              QStringLiteral("/usr/lib/quelm/Plimsey.so"));
}

TEST_F(ServerRegistrationTest, AnUnreadableHiveIsAnErrorAndStaysAsItWas) {
    // The garbage is written under the file name the classes-root hive is read from, so both calls
    // meet content they cannot parse.
    const QString file = writeFile(QStringLiteral("registry/HKEY_CLASSES_ROOT.reg"), "not a hive");
    EXPECT_THROW(registerServer(registry, kLibrary), Error);
    EXPECT_THROW(unregisterServer(registry), Error);
    // Both calls threw, and the file is still byte-for-byte what was planted, so a failure does
    // not rewrite the hive.
    EXPECT_EQ(readFile(file), QByteArray("not a hive"));
}

}  // namespace
}  // namespace quelm::legacy
