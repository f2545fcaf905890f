/*
 * Writes and removes the HKEY_CLASSES_ROOT keys through which COM finds an in-process server.
 * These are a class key holding the server path and links to the programmatic identifier and type
 * library, a programmatic identifier key pointing back at the class, a type library key under its
 * version, and an interface key. registerServer builds every key with writeKey, which creates the
 * key before setting its default value, and adds named values only to keys it has just created.
 * unregisterServer deletes four top keys, the same ones registerServer starts from, in the same
 * order.
 */
#include "legacy_com/server_registration.h"

#include "legacy_com/com_identity.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::legacy {

namespace {

constexpr Hive kClasses = Hive::ClassesRoot;

// The identifiers from com_identity.h arrive as narrow strings; Latin-1 turns each byte into one
// character.
QString text(const char* value) {
    return QString::fromLatin1(value);
}

QString classKey() {
    return QStringLiteral("CLSID\\") + text(kClassId);
}

QString typeLibraryKey() {
    return QStringLiteral("TypeLib\\") + text(kTypeLibraryId);
}

QString interfaceKey() {
    return QStringLiteral("Interface\\") + text(kInterfaceId);
}

// Creates the key and sets its default value.
void writeKey(Registry& registry, const QString& key, const QString& defaultValue) {
    registry.createKey(kClasses, key);
    // An empty value name addresses the key's default value, written only after createKey has made
    // sure the key exists.
    registry.writeString(kClasses, key, QString(), defaultValue);
}

}  // namespace

void registerServer(Registry& registry, const QString& libraryPath) {
    // Both stored paths use backslashes, e.g. "C:/a/b.dll" becomes "C:\a\b.dll".
    const QString path = QDir::toNativeSeparators(libraryPath);
    const QString server = classKey();
    writeKey(registry, server, text(kClassName));
    writeKey(registry, server + QStringLiteral("\\InprocServer32"), path);
    registry.writeString(kClasses, server + QStringLiteral("\\InprocServer32"),
                         QStringLiteral("ThreadingModel"), text(kThreadingModel));
    writeKey(registry, server + QStringLiteral("\\ProgID"), text(kProgrammaticId));
    writeKey(registry, server + QStringLiteral("\\TypeLib"), text(kTypeLibraryId));
    writeKey(registry, server + QStringLiteral("\\Version"), text(kTypeLibraryVersion));

    writeKey(registry, text(kProgrammaticId), text(kClassName));
    writeKey(registry, text(kProgrammaticId) + QStringLiteral("\\Clsid"), text(kClassId));

    // The type library's data sits one level below its identifier, under its version:
    // TypeLib\<id>\<version>.
    const QString library = typeLibraryKey() + QLatin1Char('\\') + text(kTypeLibraryVersion);
    writeKey(registry, library, text(kTypeLibraryDescription));
    writeKey(registry, library + QStringLiteral("\\0\\win32"), path);
    writeKey(registry, library + QStringLiteral("\\FLAGS"), QStringLiteral("0"));
    // HELPDIR is the folder holding the library, e.g. "C:\a" for "C:/a/b.dll".
    writeKey(registry, library + QStringLiteral("\\HELPDIR"),
             QDir::toNativeSeparators(QFileInfo(libraryPath).absolutePath()));

    const QString dual = interfaceKey();
    writeKey(registry, dual, text(kInterfaceName));
    writeKey(registry, dual + QStringLiteral("\\ProxyStubClsid"), text(kAutomationMarshaller));
    writeKey(registry, dual + QStringLiteral("\\ProxyStubClsid32"), text(kAutomationMarshaller));
    writeKey(registry, dual + QStringLiteral("\\TypeLib"), text(kTypeLibraryId));
    registry.writeString(kClasses, dual + QStringLiteral("\\TypeLib"), QStringLiteral("Version"),
                         text(kTypeLibraryVersion));
}

void unregisterServer(Registry& registry) {
    registry.deleteKey(kClasses, classKey());
    registry.deleteKey(kClasses, text(kProgrammaticId));
    // The type library's identifier is this library's own: every version under it is ours.
    registry.deleteKey(kClasses, typeLibraryKey());
    registry.deleteKey(kClasses, interfaceKey());
}

}  // namespace quelm::legacy
