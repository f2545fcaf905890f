/*
 * Loads a shared library by its bare name, trying the running program's folder before the system's
 * search path, and hands out its exports. The constructor does all the loading through load(),
 * which stores the loader's message in lastError_ on failure or clears it on success. handle() and
 * entryPoint() only query what is already loaded, and the destructor unloads it.
 */
#include "platform/library/deliverable_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quelm {

namespace {

// Before any QCoreApplication exists, the folder of the executable that /proc/self/exe names is
// used instead.
QString programFolder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

}  // namespace

// For example, "Vantrel" becomes "Vantrel.so" on Linux.
QString DeliverableLibrary::fileNameOf(const QString& name) {
#if defined(Q_OS_WIN)
    return name + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return name + QStringLiteral(".dylib");
#else
    return name + QStringLiteral(".so");
#endif
}

DeliverableLibrary::DeliverableLibrary(const QString& name) : fileName_(fileNameOf(name)) {
    // Every symbol is resolved at load, so that a library missing one fails here, not mid-call.
    library_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const QString beside = QDir(programFolder()).filePath(fileName_);
    const QFileInfo besideInfo(beside);
    if (besideInfo.exists() && !besideInfo.isFile()) {
        // Loading opens the file: a FIFO there would hold the program at its start.
        lastError_ = QStringLiteral("%1 is not a regular file").arg(beside);
        // Returning here also skips the system search path, so handle() stays 0.
        return;
    }
    // If the file beside the program fails to load, the system search path is tried next, and its
    // failure text replaces the first one.
    if (!(besideInfo.exists() && load(beside))) {
        load(fileName_);  // the system's search path
    }
}

DeliverableLibrary::~DeliverableLibrary() {
    if (library_.isLoaded()) {
        library_.unload();
    }
}

bool DeliverableLibrary::load(const QString& fileName) {
    library_.setFileName(fileName);
    if (!library_.load()) {
        lastError_ = library_.errorString();
        return false;
    }
    // Cleared so that a failed try beside the program leaves no stale message once the fallback
    // succeeds.
    lastError_.clear();
    return true;
}

quintptr DeliverableLibrary::handle() const {
    // The address of the QLibrary member serves as the non-zero value.
    return library_.isLoaded() ? reinterpret_cast<quintptr>(&library_) : 0;
}

void* DeliverableLibrary::entryPoint(const char* name) const {
    // When nothing is loaded, the result is null and lastError_ keeps the load failure.
    if (!library_.isLoaded()) {
        return nullptr;
    }
    const QFunctionPointer address = library_.resolve(name);
    if (address == nullptr) {
        lastError_ = library_.errorString();
    }
    return reinterpret_cast<void*>(address);
}

}  // namespace quelm
