#pragma once

#include <QString>

namespace quelm {
class Registry;
}

namespace quelm::legacy {

// Registers the class in HKEY_CLASSES_ROOT as an in-process server kept in `libraryPath` (an
// absolute path): its class identifier with server path, threading model, programmatic
// identifier, type library and version; the programmatic identifier; the type library; the
// interface. Registering again rewrites the same keys. Failures throw quelm::Error.
void registerServer(Registry& registry, const QString& libraryPath);

// Deletes the keys that registerServer writes and nothing else: parents such as "CLSID" and other
// servers' keys stay. Failures throw quelm::Error.
void unregisterServer(Registry& registry);

}  // namespace quelm::legacy
