#include "tests/support/fixture_files.h"

#include <QFile>

namespace quelm::testing {

QByteArray readSourceFixture(const QString& name) {
    QFile file(QStringLiteral(QUELM_SOURCE_DIR "/tests/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString builtFixture(const QString& name) {
    return QStringLiteral(QUELM_BINARY_DIR "/tests/fixtures/") + name;
}

bool copyBuiltFixture(const QString& name, const QString& copyPath) {
    if (!QFile::copy(builtFixture(name), copyPath)) {
        return false;
    }
    // A copy of a file the build made read-only must still be writable, as the tests' own are.
    return QFile::setPermissions(copyPath, QFile::permissions(copyPath) | QFile::WriteOwner);
}

}  // namespace quelm::testing
