// TAFiles: the copy and move every transfer of the upgrade goes through.
#include "upgrade/ta_files.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"
#include "upgrade/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelm::upgrade {
namespace {

// The temporary-folder fixture supplies root(), path(), writeFile() and readFile() for each test.
class TAFilesTest : public quelm::testing::TempFolderTest {};

TEST_F(TAFilesTest, CopiesEveryByteWhateverTheSizeAgainstTheBlocks) {
    // The sizes cover an empty file, sizes just below, at and above 256, twice 256, and one large
    // file, so partial and exact final blocks are both copied.
    for (const int size : {0, 1, 255, 256, 257, 512, 100000}) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            // The byte pattern varies with position, so a block that was shifted or repeated would
            // not compare equal. For example, byte 1 is 7 and byte 37 is 259 & 0xff = 3.
            bytes[i] = static_cast<char>((i * 7) & 0xff);
        }
        // The same source is rewritten in each round, and copy.bin is overwritten because replace
        // is true.
        const QString source = writeFile(QStringLiteral("source.bin"), bytes);
        ASSERT_TRUE(FileCopyTo(source, path(QStringLiteral("copy.bin")), true)) << size;
        EXPECT_EQ(readFile(path(QStringLiteral("copy.bin"))), bytes) << size;
    }
}

TEST_F(TAFilesTest, ReplacesOnlyWhenAskedAndNeedsASource) {
    const QString source = writeFile(QStringLiteral("a"), "new");
    const QString target = writeFile(QStringLiteral("b"), "old");
    // With replace false, an existing target makes the copy fail and leaves it unchanged.
    EXPECT_FALSE(FileCopyTo(source, target, false));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_TRUE(FileCopyTo(source, target, true));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(FileCopyTo(path(QStringLiteral("missing")), target, true));
    EXPECT_EQ(readFile(target), "new");
    // An empty name gives the temporary root itself, a folder, which fails as a source.
    EXPECT_FALSE(FileCopyTo(path(QStringLiteral("")), target, true)) << "a folder is no source";
}

TEST_F(TAFilesTest, AReadErrorFailsTheCopyAndLeavesNoTarget) {
    // Reading a process's memory from its start fails with an I/O error once the file is open.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    QFile probe(unreadable);
    char byte = 0;
    // The test is skipped unless the file opens and its first read fails (read returns a negative
    // value), since only a failing read exercises this path.
    if (!probe.open(QIODevice::ReadOnly) || probe.read(&byte, 1) >= 0) {
        GTEST_SKIP() << "no file here that fails on reading";
    }
    const QString target = path(QStringLiteral("copy"));
    EXPECT_FALSE(FileCopyTo(unreadable, target, true));
    EXPECT_FALSE(QFileInfo::exists(target));
    // Beyond the missing target, no partial or temporary file of any name, hidden ones included,
    // is left in the root.
    EXPECT_EQ(QDir(root()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(TAFilesTest, AMoveDeletesTheSourceOnlyAfterAGoodCopy) {
    const QString source = writeFile(QStringLiteral("a"), "data");
    EXPECT_TRUE(FileMoveTo(source, path(QStringLiteral("b")), true));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(readFile(path(QStringLiteral("b"))), "data");
    const QString kept = writeFile(QStringLiteral("c"), "data");
    // The target "b" exists and replace is false, so the move fails and its source stays.
    EXPECT_FALSE(FileMoveTo(kept, path(QStringLiteral("b")), false));
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST_F(TAFilesTest, AMoveOntoAFullDiskKeepsTheSourceAndLeavesNoTarget) {
    const QString source = writeFile(QStringLiteral("a"), "data");
    ASSERT_TRUE(QDir(root()).mkdir(QStringLiteral("full")));
    // Once the folder's disk is filled, the copy cannot be written there, so the move must keep
    // its source and remove what it began to write.
    quelm::testing::FullDisk disk(path(QStringLiteral("full")));
    disk.fill();
    const QString target = path(QStringLiteral("full/a"));
    EXPECT_FALSE(FileMoveTo(source, target, true));
    EXPECT_EQ(readFile(source), "data");
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(TAFilesTest, FoldersAreTheSameWhateverTheirSpelling) {
    QDir().mkpath(path(QStringLiteral("data")));
    QFile::link(path(QStringLiteral("data")), path(QStringLiteral("link")));
    EXPECT_TRUE(sameFolder(path(QStringLiteral("data")), path(QStringLiteral("data/"))));
    EXPECT_TRUE(sameFolder(path(QStringLiteral("data")), path(QStringLiteral("link"))));
    // "x" does not exist, yet the ".." still cancels it out.
    EXPECT_TRUE(sameFolder(path(QStringLiteral("data")), path(QStringLiteral("x/../data"))));
    EXPECT_FALSE(sameFolder(path(QStringLiteral("data")), path(QStringLiteral("data/tmp"))));
    // An empty folder name never matches a real folder.
    EXPECT_FALSE(sameFolder(QString(), path(QStringLiteral("data"))));
}

TEST_F(TAFilesTest, EmptyingAndMovingNeedAFolderThatCanBeListed) {
    // A folder that does not exist cannot be listed, so both calls report failure.
    EXPECT_FALSE(emptyFolder(path(QStringLiteral("missing"))));
    EXPECT_FALSE(moveAllFiles(path(QStringLiteral("missing")), root()));
    QDir().mkpath(path(QStringLiteral("empty/sub")));
    EXPECT_TRUE(emptyFolder(path(QStringLiteral("empty"))));
    EXPECT_TRUE(moveAllFiles(path(QStringLiteral("empty")), root()));
    // Both calls succeed on a folder holding only a subfolder and leave that subfolder in place,
    // so they act on files alone.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("empty/sub"))).isDir());
}

TEST_F(TAFilesTest, MovingAllFilesReplacesTargetsAndLeavesHiddenAndNetworkFiles) {
    writeFile(QStringLiteral("from/a.db"), "new a");
    writeFile(QStringLiteral("from/.hidden"), "hidden");
    writeFile(QStringLiteral("from/PDOXUSRS.NET"), "net");
    const QString readOnly = writeFile(QStringLiteral("to/a.db"), "old a");
    // A read-only target is still replaced by the move.
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    EXPECT_TRUE(moveAllFiles(path(QStringLiteral("from")), path(QStringLiteral("to"))));
    EXPECT_EQ(readFile(path(QStringLiteral("to/a.db"))), "new a");
    // The hidden file and PDOXUSRS.NET are not moved and stay in the source folder.
    EXPECT_EQ(QDir(path(QStringLiteral("from"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".hidden"), QStringLiteral("PDOXUSRS.NET")}));
}

}  // namespace
}  // namespace quelm::upgrade
