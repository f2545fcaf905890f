#pragma once

#include <QLibrary>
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

    // Not 0 while the library is loaded; 0 when it could not be.
    quintptr handle() const;
    // The export of that name, or null.
    void* entryPoint(const char* name) const;
    // Why the last load or look-up failed, as the system's loader puts it.
    const QString& lastError() const { return lastError_; }
    // The file name looked for: the bare name plus the platform's suffix.
    const QString& fileName() const { return fileName_; }

    static QString fileNameOf(const QString& name);

private:
    bool load(const QString& fileName);

    QString fileName_;
    mutable QLibrary library_;
    mutable QString lastError_;
};

}  // namespace quelm
