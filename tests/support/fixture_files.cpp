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

}  // namespace quelm::testing
