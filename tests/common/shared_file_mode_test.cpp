/*
 * Checks shareLikeModel and accessProblem. createShared makes a file under a chosen umask as a
 * program would, hands its descriptor to shareLikeModel with a model path, and returns the file's
 * status, so each case compares the mode bits that result. accessProblem is checked for the text
 * it gives on a file and on the folder of a missing file.
 */
#include "common/shared_file_mode.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelm {
namespace {

class SharedFileModeTest : public testing::TempFolderTest {
protected:
    // Creates `name` under `umask` as a program would, shares it like `model` and returns its
    // status.
    struct stat createShared(const QString& name, mode_t mask, const QString& model) {
        const QByteArray file = QFile::encodeName(path(name));
        // The umask is changed only around open and restored at once, so later files of the test
        // are made with the saved mask.
        const mode_t saved = ::umask(mask);
        const int descriptor = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
        ::umask(saved);
        EXPECT_GE(descriptor, 0) << file.constData();
        shareLikeModel(descriptor, path(name), model);
        struct stat status {};
        ::fstat(descriptor, &status);
        ::close(descriptor);
        return status;
    }
};

TEST_F(SharedFileModeTest, TheGroupGetsTheModelsReadAndWriteWhateverTheUmask) {
    // Per these cases the result has no execute or setgid bits; owner and group read and write
    // follow the model whatever the umask, while others keep the model's bits only as the umask
    // allows, e.g. model 0666 under umask 027 gives 0660.
    const struct {
        const char* name;
        mode_t modelMode;
        bool modelIsFolder;
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {"group company, private clerk", 0660, false, 077, 0660},
        {"group company, usual umask", 0660, false, 022, 0660},
        {"owner-only company, open umask", 0600, false, 0, 0600},
        {"readable company", 0644, false, 022, 0644},
        {"others only as far as the umask lets", 0666, false, 027, 0660},
        {"shared folder", 02770, true, 077, 0660},
        {"ordinary folder", 0755, true, 022, 0644},
        {"private folder", 0700, true, 0, 0600},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString model = path(QStringLiteral("model%1").arg(++number));
        if (c.modelIsFolder) {
            ASSERT_TRUE(QDir().mkpath(model));
        } else {
            // writeFile takes a name under the test root, so only the file name is passed.
            writeFile(QFileInfo(model).fileName(), "company");
        }
        // chmod after creation sets the model's mode exactly, unaffected by the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(model).constData(), c.modelMode), 0);
        const struct stat created =
            createShared(QStringLiteral("made%1.lck").arg(number), c.umask, model);
        EXPECT_EQ(created.st_mode & 07777, c.expected);
    }
}

TEST_F(SharedFileModeTest, TheFileTakesTheGroupOfItsFolder) {
    // Giving the folder a group the test is not in needs the superuser, so other users skip.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give the folder a group this test is not in";
    }
    constexpr gid_t kFolderGroup = 54321;
    const QString folder = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kFolderGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0770), 0);  // no setgid bit
    // An empty model; with no setgid bit on the folder, the file's group must still come out as
    // the folder's.
    const struct stat created = createShared(QStringLiteral("shared/payroll.mdb.lck"), 022, {});
    EXPECT_EQ(created.st_gid, kFolderGroup);
    EXPECT_EQ(created.st_mode & 07777, 0660);
}

TEST_F(SharedFileModeTest, AnAccessProblemNamesTheOwnerTheModeAndWhatToChange) {
    const QString file = writeFile(QStringLiteral("payroll.mdb.lck"), "");
    // 0644 gives the group no write, so the message must ask for chmod 0660.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    const QString ofFile = accessProblem(file);
    EXPECT_TRUE(ofFile.startsWith(QStringLiteral("the file %1 belongs to user ").arg(file)))
        << ofFile.toStdString();
    EXPECT_TRUE(ofFile.contains(QStringLiteral(" with mode 0644; "))) << ofFile.toStdString();
    EXPECT_TRUE(ofFile.contains(QStringLiteral("chmod 0660"))) << ofFile.toStdString();

    // For a file that does not exist the problem is about its folder, the test root, and asks for
    // chmod 2770.
    const QString ofFolder = accessProblem(path(QStringLiteral("missing.lck")));
    EXPECT_TRUE(ofFolder.startsWith(QStringLiteral("the folder %1 belongs to user ").arg(root())))
        << ofFolder.toStdString();
    EXPECT_TRUE(ofFolder.contains(QStringLiteral("chmod 2770"))) << ofFolder.toStdString();
}

}  // namespace
}  // namespace quelm
