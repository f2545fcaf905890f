#include "platform/library/deliverable_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace quelm {

namespace {

QString programFolder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

void* open(const QString& path) {
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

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
    const QString beside = QDir(programFolder()).filePath(fileName_);
    if (QFileInfo::exists(beside)) {
        handle_ = open(beside);
    }
    if (handle_ == nullptr) {
        handle_ = open(fileName_);
    }
    if (handle_ == nullptr) {
        lastError_ = QString::fromLocal8Bit(dlerror());
    }
}

DeliverableLibrary::~DeliverableLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

void* DeliverableLibrary::entryPoint(const char* name) const {
    if (handle_ == nullptr) {
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        lastError_ = QString::fromLocal8Bit(dlerror());
    }
    return address;
}

}  // namespace quelm
