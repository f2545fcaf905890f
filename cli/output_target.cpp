#include "cli/output_target.h"

#include "common/error.h"
#include "link/posting_journal.h"
#include "platform/payroll_store/lock_file.h"
#include "platform/profile/profile_file.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::cli {

namespace {

// The file a path names once links are followed; for a file yet to be made, its folder's.
QString canonicalPath(const QString& path) {
    const QFileInfo file(path);
    if (file.exists()) {
        return file.canonicalFilePath();
    }
    const QString folder = file.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(file.fileName());
}

bool samePath(const QString& canonical, const QString& other) {
    return !other.isEmpty() && canonical == canonicalPath(other);
}

// The files SQLite keeps beside a database while a program has it open.
bool isSqliteCompanion(const QString& canonical, const QString& database) {
    for (const QString& suffix :
         {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (samePath(canonical, database + suffix)) {
            return true;
        }
    }
    return false;
}

// The company's lock file, its posting journal with the journal's lock file, and the files
// SQLite keeps beside either.
bool isCompanionOfCompany(const QString& canonical, const QString& database) {
    if (database.isEmpty()) {
        return false;
    }
    const QString journal = link::PostingJournal::pathFor(database);
    return samePath(canonical, payroll::LockFile::pathFor(database)) ||
           samePath(canonical, journal) ||
           samePath(canonical, link::PostingJournal::runLocksPathFor(database)) ||
           isSqliteCompanion(canonical, database) || isSqliteCompanion(canonical, journal);
}

}  // namespace

void checkOutputTarget(const QString& option, const QString& out, const ReadFile& readFile,
                       const QString& database, const Registry& registry) {
    const auto refuse = [&option, &out](const QString& why) {
        throw Error(QStringLiteral("%1 %2: %3").arg(option, out, why));
    };
    const QString target = canonicalPath(out);
    if (target.isEmpty()) {
        refuse(QStringLiteral("the folder does not exist"));
    }
    if (QFileInfo(target).isDir()) {
        refuse(QStringLiteral("is a folder"));
    }
    // Saving replaces the file: a FIFO or a device would become a plain file.
    if (QFileInfo::exists(target) && !QFileInfo(target).isFile()) {
        refuse(QStringLiteral("is not a regular file"));
    }
    if (samePath(target, readFile.path)) {
        refuse(QStringLiteral("is ") + readFile.what);
    }
    if (samePath(target, database)) {
        refuse(QStringLiteral("is the payroll company (DBFile of the link settings)"));
    }
    if (isCompanionOfCompany(target, database)) {
        refuse(QStringLiteral("is a file the payroll company %1 keeps beside it").arg(database));
    }
    for (const Hive hive : {Hive::CurrentUser, Hive::LocalMachine, Hive::ClassesRoot}) {
        const QString hiveFile = registry.hiveFile(hive);
        if (samePath(target, hiveFile)) {
            refuse(QStringLiteral("is a registry file of the system"));
        }
        if (samePath(target, hiveFile + QStringLiteral(".lock"))) {
            refuse(QStringLiteral("is the lock file of the registry file %1").arg(hiveFile));
        }
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0 &&
        targetInfo.absolutePath() == canonicalPath(profile::windowsFolder())) {
        refuse(QStringLiteral("is an ini file of the system"));
    }
    // The file is replaced through a new file in the same folder.
    if (!QFileInfo(targetInfo.absolutePath()).isWritable() ||
        (targetInfo.exists() && !targetInfo.isWritable())) {
        refuse(QStringLiteral("cannot be written"));
    }
}

}  // namespace quelm::cli
