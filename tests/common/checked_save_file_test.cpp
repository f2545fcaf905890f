/*
 * Runs the same two tests over both ways of saving a file, saveFileContents in one call and
 * CheckedSaveFile written in parts. Each way must either replace the file with the new bytes or,
 * on a full disk, keep the old file, return the disk's cause and leave no temporary file in the
 * folder.
 */
#include "common/checked_save_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

#include <QDir>

#include <functional>

namespace quelm {
namespace {

using testing::FullDisk;

struct WriterCase {
    const char* name;
    // Replaces the file with `bytes`; returns the cause of a failure, empty when written.
    std::function<QString(const QString& path, const QByteArray& bytes)> save;
};

const WriterCase kWriters[] = {
    {"WholeFile",
     [](const QString& path, const QByteArray& bytes) {
         // An empty optional means the file was written, mapped to an empty string.
         return saveFileContents(path, bytes).value_or(QString());
     }},
    {"InParts",
     [](const QString& path, const QByteArray& bytes) {
         CheckedSaveFile file(path);
         // The && chain stops at the first failing step, whose cause failure() then returns; the
         // bytes go in as the first 10 and then the rest.
         const bool saved = file.open() && file.write(bytes.first(10)) &&
                            file.write(bytes.sliced(10)) && file.commit();
         return saved ? QString() : file.failure();
     }},
};

class CheckedSaveFileTest : public testing::TempFolderTest,
                            public ::testing::WithParamInterface<WriterCase> {};

TEST_P(CheckedSaveFileTest, ReplacesTheFileWhole) {
    const QString file = writeFile(QStringLiteral("data.txt"), "old");
    // 10000 bytes against three old ones, so a partial overwrite would show.
    const QByteArray bytes(10000, 'n');
    EXPECT_EQ(GetParam().save(file, bytes), QString());
    EXPECT_EQ(readFile(file), bytes);
}

TEST_P(CheckedSaveFileTest, AFullDiskKeepsTheOldFileAndNamesTheCause) {
    const QString folder = path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FullDisk disk(folder);
    const QString file = writeFile(QStringLiteral("disk/data.txt"), "old contents");
    // Filled only after data.txt is written, so the old file is whole before the save.
    disk.fill();

    EXPECT_EQ(GetParam().save(file, QByteArray(100, 'n')), disk.cause());
    EXPECT_EQ(readFile(file), "old contents");
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The file named filler is taken out of the count, leaving only what the save may have left.
    left.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(left, QStringList{QStringLiteral("data.txt")}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Writers, CheckedSaveFileTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<WriterCase>& writer) {
                             return std::string(writer.param.name);
                         });

}  // namespace
}  // namespace quelm
