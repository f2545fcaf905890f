#include "platform/registry/registry.h"
#include "tests/support/temp_folder.h"

#include <QProcess>

namespace quelm {
namespace {

using ConcurrentWritesTest = testing::TempFolderTest;

// Each writer re-reads the hive under the lock before it changes it, so neither process can
// write back a copy that lacks the other's latest values.
TEST_F(ConcurrentWritesTest, TwoProcessesWritingTheSameHiveLoseNothing) {
    const QString folder = path(QStringLiteral("registry"));
    constexpr int kCount = 100;
    QProcess first;
    QProcess second;
    const QString writer = testing::builtProgram(QStringLiteral("registry_test_writer"));
    first.start(writer, {folder, QStringLiteral("First"), QString::number(kCount)});
    second.start(writer, {folder, QStringLiteral("Second"), QString::number(kCount)});
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    const QStringList names =
        Registry(folder).valueNames(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Shared"));
    EXPECT_EQ(names.size(), 2 * kCount);
    for (const char* prefix : {"First", "Second"}) {
        for (int i = 0; i < kCount; ++i) {
            EXPECT_TRUE(names.contains(QLatin1String(prefix) + QString::number(i))) << prefix << i;
        }
    }
}

}  // namespace
}  // namespace quelm
