#pragma once

#include "tests/support/temp_folder.h"

#include <QFile>
#include <QStringList>

namespace quelm::testing {

// A test whose windows load the stand-in link libraries: each call they take is noted, one line
// each, in the test's own calls file.
class LinkStandInTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        qputenv("QUELM_STAND_IN_CALLS", QFile::encodeName(path(QStringLiteral("calls.txt"))));
    }
    void TearDown() override {
        qunsetenv("QUELM_STAND_IN_CALLS");
        TempFolderTest::TearDown();
    }

    QStringList calls() const {
        return QString::fromLocal8Bit(readFile(path(QStringLiteral("calls.txt"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

}  // namespace quelm::testing
