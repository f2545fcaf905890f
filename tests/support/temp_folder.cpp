/*
 * Gives each test its own temporary folder with "registry" and "windows" subfolders, and points
 * QUELM_REGISTRY and QUELM_WINDIR at them. SetUp saves the variables' earlier values and TearDown
 * puts them back, so the two run as a pair. The file helpers work on paths under the same folder.
 */
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelm::testing {

void TempFolderTest::SetUp() {
    ASSERT_TRUE(folder_.isValid());
    // A null array records that the variable was unset, so restore unsets it again rather than
    // setting it to an empty value.
    savedRegistry_ =
        qEnvironmentVariableIsSet("QUELM_REGISTRY") ? qgetenv("QUELM_REGISTRY") : QByteArray();
    savedWindir_ =
        qEnvironmentVariableIsSet("QUELM_WINDIR") ? qgetenv("QUELM_WINDIR") : QByteArray();
    QDir(folder_.path()).mkpath(QStringLiteral("registry"));
    QDir(folder_.path()).mkpath(QStringLiteral("windows"));
    qputenv("QUELM_REGISTRY", QFile::encodeName(path(QStringLiteral("registry"))));
    qputenv("QUELM_WINDIR", QFile::encodeName(path(QStringLiteral("windows"))));
}

namespace {
void restore(const char* name, const QByteArray& saved) {
    if (saved.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, saved);
    }
}
}  // namespace

void TempFolderTest::TearDown() {
    restore("QUELM_REGISTRY", savedRegistry_);
    restore("QUELM_WINDIR", savedWindir_);
}

QString TempFolderTest::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString filePath = path(name);
    // Parent folders are made first, so a name such as "new/Quelm.exe" works without an earlier
    // mkpath.
    QDir().mkpath(QFileInfo(filePath).path());
    QFile file(filePath);
    // A failed open is reported, but the path is still returned and nothing is written.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return filePath;
}

QByteArray TempFolderTest::readFile(const QString& filePath) {
    QFile file(filePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TempFolderTest::copyFixture(const QString& name, const QString& as) const {
    const QString copy = path(as);
    EXPECT_TRUE(copyBuiltFixture(name, copy)) << "no fixture " << name.toStdString();
    return copy;
}

QString builtProgram(const QString& name) {
    return QStringLiteral(QUELM_BINARY_DIR "/bin/") + name;
}

}  // namespace quelm::testing
