/*
 * Tests per-byte locking through ByteRangeLockFile, which is built from a lock file path and the
 * path of the file it guards. Each test opens the same lock file twice in one process and checks
 * how shared and exclusive locks on a byte interact. It also covers releasing by unlock or
 * destruction, and waiting with lockWithin until a timeout or a release. Two tests cover the lock
 * file itself: its permissions follow the guarded file, and it opens read-only when the folder
 * cannot be written.
 */
#include "platform/file_lock/byte_range_lock_file.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace quelm {
namespace {

using LockMode = ByteRangeLockFile::LockMode;

class ByteRangeLockFileTest : public testing::TempFolderTest {
protected:
    // Both names lie in the test's temporary folder; the constructor creates the lock file, as the
    // permissions test shows, so the fixture makes neither.
    QString lockPath() const { return path(QStringLiteral("table.db.lck")); }
    QString lockedPath() const { return path(QStringLiteral("table.db")); }
};

// Two opens of one file in one program exclude each other as two programs would.
TEST_F(ByteRangeLockFileTest, SharedLocksShareAndExclusiveLocksExclude) {
    // Only a shared lock after a shared lock is granted; any pairing with an exclusive lock is
    // refused.
    const struct {
        LockMode first;
        LockMode second;
        bool secondLocks;
    } cases[] = {
        {LockMode::Shared, LockMode::Shared, true},
        {LockMode::Shared, LockMode::Exclusive, false},
        {LockMode::Exclusive, LockMode::Shared, false},
        {LockMode::Exclusive, LockMode::Exclusive, false},
    };
    for (const auto& c : cases) {
        ByteRangeLockFile first(lockPath(), lockedPath());
        ByteRangeLockFile second(lockPath(), lockedPath());
        // Fresh objects are built on each pass, and leaving the loop body destroys them, so no
        // pass inherits a lock from the one before.
        ASSERT_TRUE(first.tryLock(0, c.first));
        EXPECT_EQ(second.tryLock(0, c.second), c.secondLocks);
        // Even when byte 0 is refused, the second open takes byte 1 exclusively, so conflicts are
        // per byte and not per file.
        EXPECT_TRUE(second.tryLock(1, LockMode::Exclusive)) << "another byte is free";
    }
}

// Byte 5 moves from holder to waiting and back; then holder's destruction must free it, since
// nothing unlocks it before the final check.
TEST_F(ByteRangeLockFileTest, UnlockingOrClosingReleasesTheByte) {
    ByteRangeLockFile waiting(lockPath(), lockedPath());
    {
        ByteRangeLockFile holder(lockPath(), lockedPath());
        ASSERT_TRUE(holder.tryLock(5, LockMode::Exclusive));
        EXPECT_FALSE(waiting.tryLock(5, LockMode::Shared));
        holder.unlock(5);
        EXPECT_TRUE(waiting.tryLock(5, LockMode::Shared));
        // Without this, holder's exclusive relock on the next line would fail against waiting's
        // shared lock.
        waiting.unlock(5);
        ASSERT_TRUE(holder.tryLock(5, LockMode::Exclusive));
    }
    EXPECT_TRUE(waiting.tryLock(5, LockMode::Exclusive));
}

TEST_F(ByteRangeLockFileTest, LockWithinGivesUpAfterTheTimeout) {
    ByteRangeLockFile holder(lockPath(), lockedPath());
    ByteRangeLockFile waiting(lockPath(), lockedPath());
    ASSERT_TRUE(holder.tryLock(0, LockMode::Exclusive));
    // 200 ms keeps the test short while still letting the elapsed-time check below detect an
    // immediate give-up.
    const std::chrono::milliseconds timeout{200};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(waiting.lockWithin(0, LockMode::Shared, timeout));
    // Checks that lockWithin kept trying for the whole timeout rather than failing on the first
    // refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - started, timeout);
}

TEST_F(ByteRangeLockFileTest, LockWithinTakesTheByteOnceItIsReleased) {
    ByteRangeLockFile holder(lockPath(), lockedPath());
    ByteRangeLockFile waiting(lockPath(), lockedPath());
    ASSERT_TRUE(holder.tryLock(0, LockMode::Exclusive));
    // The thread captures holder by reference; the join below happens before holder leaves scope.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        holder.unlock(0);
    });
    // The 30 s limit is only a ceiling; the call should return about 100 ms in, once the thread
    // unlocks.
    EXPECT_TRUE(waiting.lockWithin(0, LockMode::Exclusive, std::chrono::seconds(30)));
    releaser.join();
    // After the wait succeeds, waiting holds byte 0 exclusively, so holder cannot take it even
    // shared.
    EXPECT_FALSE(holder.tryLock(0, LockMode::Shared));
}

// A clerk with a private umask still makes a lock file the others of the company's group can use;
// a lock file already there keeps its mode.
TEST_F(ByteRangeLockFileTest, ANewFileGetsTheGroupPermissionsOfTheLockedFile) {
    writeFile(QStringLiteral("table.db"), "table");
    // The guarded file is 0660; under the 077 umask set next, a plain create would give 0600, so
    // 0660 on the lock file proves the group bits were copied.
    QFile::setPermissions(
        lockedPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const mode_t saved = ::umask(077);
    // Restores the umask even when an assertion ends the test early.
    const auto restore = qScopeGuard([&] { ::umask(saved); });
    { ByteRangeLockFile made(lockPath(), lockedPath()); }
    const auto modeOf = [](const QString& file) {
        struct stat status {};
        ::stat(QFile::encodeName(file).constData(), &status);
        // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
        return status.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(lockPath()), 0660u);

    ::chmod(QFile::encodeName(lockPath()).constData(), 0600);
    // The lock file now exists with 0600; opening it again must not widen it to the guarded file's
    // 0660.
    ByteRangeLockFile opened(lockPath(), lockedPath());
    EXPECT_EQ(modeOf(lockPath()), 0600u);
}

TEST_F(ByteRangeLockFileTest, AFolderThatCannotBeWrittenOpensTheFileReadOnlyWhenAllowed) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write any folder";
    }
    const QString folder = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString lockFile = folder + QStringLiteral("/table.db.lck");
    // The lock file is made while the folder is still writable; only afterwards are the file and
    // folder made read-only.
    ByteRangeLockFile writer(lockFile, lockedPath());
    QFile::setPermissions(lockFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Gives the owner write access to the folder back when the test ends, whatever its outcome.
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    // The extra parentheses stop the comma in the braced arguments from splitting the macro's
    // arguments.
    EXPECT_THROW((ByteRangeLockFile{lockFile, lockedPath()}), FileLockError);
    ByteRangeLockFile reader(lockFile, lockedPath(),
                             ByteRangeLockFile::Access::ReadWriteOrReadOnly);
    EXPECT_FALSE(reader.isWritable());
    // A read-only open can still take a shared lock, and that lock blocks the writer's exclusive
    // request.
    EXPECT_TRUE(reader.tryLock(0, LockMode::Shared));
    EXPECT_FALSE(writer.tryLock(0, LockMode::Exclusive));
    // An exclusive request on a read-only open is thrown as FileLockError, not reported as false.
    EXPECT_THROW(reader.tryLock(1, LockMode::Exclusive), FileLockError);
}

}  // namespace
}  // namespace quelm
