/*
 * Keeps each hive in its own text file, whose paths come from a folder, from two explicit files or
 * from the environment. Every read parses the whole file afresh through readHive and copies the
 * requested key out, so no state is kept between calls. Every change goes through changeHive: it
 * takes the hive's lock, reads the file, applies a lambda and rewrites the file only when the
 * lambda reports a change, after checking who owns a symbolic link. The CurrentUser file is
 * written readable and writable by the owner only.
 */
#include "platform/registry/registry.h"

#include "common/bounded_file.h"
#include "common/checked_save_file.h"
#include "common/error.h"
#include "platform/registry/hive_contents.h"
#include "platform/registry/hive_lock.h"
#include "platform/registry/hive_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace quelm {

namespace {

// These names must match the key lines in the files, which the parser checks against the root
// name.
QString rootName(Hive hive) {
    switch (hive) {
        case Hive::CurrentUser:
            return QStringLiteral("HKEY_CURRENT_USER");
        case Hive::LocalMachine:
            return QStringLiteral("HKEY_LOCAL_MACHINE");
        case Hive::ClassesRoot:
            return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    return {};
}

// Far more than the settings of any installation need.
constexpr qint64 kMostHiveBytes = 64 * 1024 * 1024;

// A missing file is an empty hive.
HiveContents readHive(const QString& file, Hive hive) {
    // A missing file reads as an empty hive.
    if (!QFileInfo(file).exists()) {
        return {};
    }
    QString failure;
    // Files larger than kMostHiveBytes are not read; the call fills `failure` with the reason,
    // which the error then shows.
    const std::optional<QByteArray> bytes = readBoundedFile(file, kMostHiveBytes, failure);
    if (!bytes) {
        throw Error(QStringLiteral("Cannot read registry file %1: %2").arg(file, failure));
    }
    return parseHiveText(*bytes, rootName(hive), file);
}

// Returns the cause of a failure.
std::optional<QString> writeHive(const QString& file, Hive hive, const HiveContents& contents) {
    // The user's hive holds the scrambled payroll password, which only obscures it: the file's
    // permissions are what protects it, whatever they were before.
    std::optional<QFileDevice::Permissions> permissions;
    // Only the user's hive gets explicit permissions; other hives pass none.
    if (hive == Hive::CurrentUser) {
        permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    }
    return saveFileContents(file, formatHiveText(contents, rootName(hive)), permissions);
}

// A hive that is a symbolic link is written through only when the link and its target are the
// running user's own: run as root, writing through would hand another user's file to root, and a
// dangling link would make its target anywhere.
std::optional<QString> foreignLink(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    struct stat link = {};
    // lstat looks at the link itself; anything that is not a link passes.
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return std::nullopt;
    }
    const QString target = QFileInfo(file).symLinkTarget();
    struct stat targetStatus = {};
    const uid_t user = ::geteuid();
    // stat follows the link, so it fails for a dangling one; both the link and its target must
    // belong to the effective user and the target must be a regular file.
    if (link.st_uid == user && ::stat(name.constData(), &targetStatus) == 0 &&
        targetStatus.st_uid == user && S_ISREG(targetStatus.st_mode)) {
        return std::nullopt;
    }
    return QStringLiteral(
               "the registry file %1 is a symbolic link to %2; it is written only "
               "when the link and an existing file it names both belong to the user "
               "running the program")
        .arg(file, target);
}

// One change: under the hive's lock, read the file afresh, let `change` apply itself (it returns
// whether anything changed) and replace the file. Lock and write failures throw `failure`; a
// malformed file throws its own error and is left as it is.
template <typename Change>
bool changeHive(const QString& file, Hive hive, const QString& failure, Change change) {
    // The lock covers the whole read, change and write, so a change made by another process in
    // between is read before this one applies.
    const HiveLock lock(file);
    if (!lock.isHeld()) {
        throw Error(lock.failure().isEmpty()
                        ? failure
                        : QStringLiteral("%1: %2").arg(failure, lock.failure()));
    }
    HiveContents contents = readHive(file, hive);
    // No change means no write: the file keeps its bytes and timestamps.
    if (!change(contents)) {
        return false;
    }
    // Checked just before writing, since a file that is not changed is never written.
    if (const std::optional<QString> cause = foreignLink(file)) {
        throw Error(QStringLiteral("%1: %2").arg(failure, *cause));
    }
    if (const std::optional<QString> cause = writeHive(file, hive, contents)) {
        throw Error(QStringLiteral("%1: cannot write %2: %3").arg(failure, file, *cause));
    }
    return true;
}

}  // namespace

// Both hive files share one folder; the ClassesRoot file follows the LocalMachine one into it.
Registry::Registry(const QString& folder)
    : Registry(QDir(folder).filePath(QStringLiteral("HKEY_CURRENT_USER.reg")),
               QDir(folder).filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg"))) {}

Registry::Registry(const QString& currentUserFile, const QString& localMachineFile)
    : currentUserFile_(currentUserFile),
      localMachineFile_(localMachineFile),
      classesRootFile_(
          QFileInfo(localMachineFile).dir().filePath(QStringLiteral("HKEY_CLASSES_ROOT.reg"))) {}

Registry Registry::fromEnvironment() {
    // QUELM_REGISTRY, when set, puts every hive file in that folder.
    const QString folder = qEnvironmentVariable("QUELM_REGISTRY");
    if (!folder.isEmpty()) {
        return Registry(folder);
    }
    const QString userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Otherwise the user's hive lives under the user's configuration folder and the machine's
    // under /etc/quelm.
    return Registry(userFolder + QStringLiteral("/quelm/HKEY_CURRENT_USER.reg"),
                    QStringLiteral("/etc/quelm/HKEY_LOCAL_MACHINE.reg"));
}

QString Registry::hiveFile(Hive hive) const {
    switch (hive) {
        case Hive::CurrentUser:
            return currentUserFile_;
        case Hive::LocalMachine:
            return localMachineFile_;
        case Hive::ClassesRoot:
            return classesRootFile_;
    }
    return {};
}

std::optional<RegistryKey> Registry::readKey(Hive hive, const QString& key) const {
    // No lock is taken; the returned key carries its whole path as stored, and the root key ""
    // exists even when the file is missing.
    const HiveContents contents = readHive(hiveFile(hive), hive);
    return contents.copyOf(key);
}

bool Registry::keyExists(Hive hive, const QString& key) const {
    return readKey(hive, key).has_value();
}

void Registry::createKey(Hive hive, const QString& key) {
    const QString failure = QStringLiteral("Failed to create key %1").arg(key);
    // A path with an empty name fails before the lock is taken or the file read.
    const std::optional<QStringList> components = HiveContents::splitPath(key);
    if (!components) {
        throw Error(failure);
    }
    changeHive(hiveFile(hive), hive, failure, [&](HiveContents& contents) {
        // An existing key, found ignoring case, leaves the file unwritten.
        if (contents.find(key) != nullptr) {
            return false;
        }
        contents.ensure(*components);
        return true;
    });
}

bool Registry::deleteKey(Hive hive, const QString& key) {
    // Returns false when the key is missing or is the root.
    return changeHive(hiveFile(hive), hive, QStringLiteral("Failed to delete key %1").arg(key),
                      [&](HiveContents& contents) { return contents.remove(key); });
}

QStringList Registry::valueNames(Hive hive, const QString& key) const {
    const std::optional<RegistryKey> found = readKey(hive, key);
    return found ? found->valueNames() : QStringList();
}

std::optional<RegistryValue> Registry::value(Hive hive, const QString& key,
                                             const QString& name) const {
    const std::optional<RegistryKey> found = readKey(hive, key);
    return found ? found->value(name) : std::nullopt;
}

std::optional<QString> Registry::readString(Hive hive, const QString& key,
                                            const QString& name) const {
    const std::optional<RegistryKey> found = readKey(hive, key);
    return found ? found->readString(name) : std::nullopt;
}

void Registry::setValue(Hive hive, const QString& key, const QString& name,
                        const RegistryValue& value) {
    const QString failure = QStringLiteral("Failed to set data for '%1'").arg(name);
    changeHive(hiveFile(hive), hive, failure, [&](HiveContents& contents) {
        // setValue never creates keys: a missing key throws from inside the lambda, before any
        // write, and the lock is released on the way out.
        RegistryKey* target = contents.find(key);
        if (target == nullptr) {
            throw Error(failure);
        }
        // An unchanged value skips the write.
        if (target->value(name) == value) {
            return false;
        }
        target->set(name, value);
        return true;
    });
}

void Registry::writeString(Hive hive, const QString& key, const QString& name,
                           const QString& text) {
    setValue(hive, key, name, RegistryValue::string(text));
}

bool Registry::deleteValue(Hive hive, const QString& key, const QString& name) {
    return changeHive(hiveFile(hive), hive, QStringLiteral("Failed to delete value '%1'").arg(name),
                      [&](HiveContents& contents) {
                          RegistryKey* target = contents.find(key);
                          // False when the key or the value is missing, in which case nothing is
                          // written.
                          return target != nullptr && target->remove(name);
                      });
}

}  // namespace quelm
