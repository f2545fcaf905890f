#pragma once

#include "tests/support/fixture_files.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace quelm::testing {

// A test that works in a folder of its own, with the registry and the Windows folder inside it,
// so that no test touches real user configuration.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return folder_.filePath(name); }
    QString root() const { return folder_.path(); }
    // Writes bytes to a file under the folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    static QByteArray readFile(const QString& path);
    // Copies the built fixture file `name` into the folder as `as` and returns its path.
    QString copyFixture(const QString& name, const QString& as) const;

private:
    QTemporaryDir folder_;
    QByteArray savedRegistry_;
    QByteArray savedWindir_;
};

// The path of a program or library built by this project.
QString builtProgram(const QString& name);

}  // namespace quelm::testing
