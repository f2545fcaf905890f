#pragma once

#include <QString>

namespace quelm {

// A deliverable library loaded by its bare name ("Vantrel"): the file is the name plus the
// platform's suffix, looked for first in the running program's folder, then on the system's
// search path. A failed load leaves handle 0; the library is freed with the object.
class DeliverableLibrary {
public:
    explicit DeliverableLibrary(const QString& name);
    ~DeliverableLibrary();
    DeliverableLibrary(const DeliverableLibrary&) = delete;
    DeliverableLibrary& operator=(const DeliverableLibrary&) = delete;

    // 0 when the library could not be loaded.
    quintptr handle() const { return reinterpret_cast<quintptr>(handle_); }
    // The export of that name, or null.
    void* entryPoint(const char* name) const;
    // Why the last load or look-up failed, as the system's loader puts it.
    const QString& lastError() const { return lastError_; }
    // The file name looked for: the bare name plus the platform's suffix.
    const QString& fileName() const { return fileName_; }

    static QString fileNameOf(const QString& name);

private:
    QString fileName_;
    void* handle_ = nullptr;
    mutable QString lastError_;
};

}  // namespace quelm
