/*
 * Reads owners, groups and modes with stat and the user and group databases. shareLikeModel uses
 * them to set a newly created file's group and mode. accessProblem and openProblem use them to
 * write English accounts of why a path cannot be used, and both word those accounts through
 * describe. openProblem tests the causes in a fixed order: a folder that hides the path, file
 * permissions, folder permissions and then free space. Only when none of these applies does it
 * fall back to the system's own words.
 */
#include "common/shared_file_mode.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace quelm {

namespace {

bool statOf(const QString& path, struct stat& status) {
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

QString userName(uid_t id) {
    const passwd* entry = ::getpwuid(id);
    // When the id has no entry, the number stands in for the name, so a message still names the
    // owner.
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(id);
}

QString groupName(gid_t id) {
    const group* entry = ::getgrgid(id);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(id);
}

// The mode is printed as its low twelve bits in four octal digits: a st_mode of 0100644 is shown
// as "0644".
QString describe(const QString& what, const QString& path, const struct stat& status) {
    return QStringLiteral("%1 %2 belongs to user %3 and group %4 with mode %5")
        .arg(what, path, userName(status.st_uid), groupName(status.st_gid))
        .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

}  // namespace

void shareLikeModel(int descriptor, const QString& path, const QString& model) {
    const QString folder = QFileInfo(path).absolutePath();
    struct stat folderStatus {};
    struct stat modelStatus {};
    struct stat created {};
    // Without the status of both the folder and the new file, nothing is changed.
    if (!statOf(folder, folderStatus) || ::fstat(descriptor, &created) != 0) {
        return;
    }
    // A model not there (yet) leaves the folder to say how the file is shared.
    if (model.isEmpty() || !statOf(model, modelStatus)) {
        modelStatus = folderStatus;
    }
    // Refused (EPERM) for a user outside the folder's group; the file then keeps theirs.
    if (created.st_gid != folderStatus.st_gid) {
        static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), folderStatus.st_gid));
    }
    // The owner bits come from the file as created, and the group's read and write bits from the
    // model. Others keep only what both allow. A file created 0644 beside a model of 0660 becomes
    // 0600 | 0060 | 0000 = 0660.
    const mode_t owner = created.st_mode & S_IRWXU;
    const mode_t group = modelStatus.st_mode & (S_IRGRP | S_IWGRP);
    const mode_t others = created.st_mode & modelStatus.st_mode & (S_IROTH | S_IWOTH);
    const mode_t wanted = owner | group | others;
    // fchmod runs only when the bits differ. Its result, like fchown's, is not checked.
    if ((created.st_mode & 07777) != wanted) {
        static_cast<void>(::fchmod(descriptor, wanted));
    }
}

// Uses the effective user id, the one whose permissions the file system applies.
QString currentUserName() {
    return userName(::geteuid());
}

QString accessProblem(const QString& path) {
    const QString user = userName(::geteuid());
    struct stat status {};
    const bool exists = statOf(path, status);
    // An existing path that is not a folder is described as it stands.
    if (exists && !S_ISDIR(status.st_mode)) {
        return describe(QStringLiteral("the file"), path, status) +
               QStringLiteral(
                   "; every user who opens it needs read and write permission through its "
                   "group: give the file the group of the users sharing it and mode 0660 "
                   "(chgrp GROUP, chmod 0660), and put this user (%1) in that group")
                   .arg(user);
    }
    // Missing, or behind a folder that denies this user: the nearest folder that can be seen.
    QString folder = path;
    // The assignment inside the condition moves up one folder before each stat. For an existing
    // folder the loop never runs and that folder itself is described. The loop stops at the root
    // when even the root cannot be read.
    while (!exists && !statOf(folder = QFileInfo(folder).absolutePath(), status)) {
        if (QFileInfo(folder).isRoot()) {
            return QStringLiteral("no folder of %1 can be reached by this user (%2)")
                .arg(path, user);
        }
    }
    return describe(QStringLiteral("the folder"), folder, status) +
           QStringLiteral(
               "; users who share it read it and create files in it: give the folder the group "
               "of the users sharing it and mode 2770 (chgrp GROUP, chmod 2770), and put this "
               "user (%1) in that group")
               .arg(user);
}

QString openProblem(const QString& path, const QString& systemWords) {
    // Below this a database cannot take even a small write, whatever it says of it.
    constexpr qint64 kLeastFreeSpace = 1024 * 1024;
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // Tested first: a folder that denies search would make the file look missing to the QFileInfo
    // tests below.
    if (isHiddenByPermissions(path)) {
        return accessProblem(path);
    }
    if (file.exists() && (!file.isReadable() || !file.isWritable())) {
        return accessProblem(path);
    }
    // A database writes files beside the path, so a folder the user cannot write to is reported,
    // naming the folder.
    if (!folder.isWritable()) {
        return accessProblem(folder.absoluteFilePath());
    }
    const QStorageInfo disk(folder.absoluteFilePath());
    // The free-space test is skipped when the storage lookup fails. With 512000 bytes free, the
    // message says 500 KB.
    if (disk.isValid() && disk.bytesAvailable() < kLeastFreeSpace) {
        // The first arg fills %1 with the kilobytes, and the second fills %2 and %3 with the path
        // and the system's words.
        return QStringLiteral("only %1 KB are free on the disk holding %2 (%3); free space on it")
            .arg(disk.bytesAvailable() / 1024)
            .arg(path, systemWords);
    }
    return systemWords +
           QStringLiteral("; check that the disk holding %1 is mounted for writing").arg(path);
}

// Only EACCES counts. A path that is simply absent (ENOENT) gives false.
bool isHiddenByPermissions(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == EACCES;
}

}  // namespace quelm
