#include "platform/profile/profile_file.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QProcess>

namespace quelm::profile {
namespace {

using ConcurrentProfileWritesTest = quelm::testing::TempFolderTest;

// Each writer reads the file afresh under the lock before it replaces it, so neither program can
// write back a copy that lacks the other's latest keys.
TEST_F(ConcurrentProfileWritesTest, TwoProgramsWritingDifferentKeysBothKeepThem) {
    constexpr int kCount = 200;
    const QString writer = quelm::testing::builtProgram(QStringLiteral("profile_test_writer"));
    QProcess first;
    QProcess second;
    // One names the file in upper case, the other in lower case: it is one file.
    first.start(writer,
                {QStringLiteral("QUELM.INI"), QStringLiteral("First"), QString::number(kCount)});
    second.start(writer,
                 {QStringLiteral("quelm.ini"), QStringLiteral("Second"), QString::number(kCount)});
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    const ProfileFile file(QStringLiteral("quelm.ini"));
    for (const char* prefix : {"First", "Second"}) {
        for (int i = 0; i < kCount; ++i) {
            const QString key = QLatin1String(prefix) + QString::number(i);
            EXPECT_EQ(file.readString(QStringLiteral("Shared"), key, {}), key) << key.toStdString();
        }
    }
    const QStringList files =
        QDir(path(QStringLiteral("windows"))).entryList({QStringLiteral("*.ini")}, QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace quelm::profile
