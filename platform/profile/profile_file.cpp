#include "platform/profile/profile_file.h"

#include "common/checked_save_file.h"
#include "common/error.h"
#include "common/owner_only_folder.h"
#include "common/windows1252.h"
#include "platform/file_lock/byte_range_lock_file.h"
#include "platform/profile/profile_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>
#include <optional>

namespace quelm::profile {

namespace {

// Long enough for any other program's single change of a small file.
constexpr std::chrono::seconds kLockWait{30};

// The text of the file; nullopt when it does not exist or cannot be read.
std::optional<ProfileText> readProfile(const QString& path, QString* failure = nullptr) {
    QFile input(path);
    if (!input.exists()) {
        return std::nullopt;
    }
    if (QFileInfo(path).isDir()) {
        if (failure) {
            *failure = QStringLiteral("it is a folder");
        }
        return std::nullopt;
    }
    if (!input.open(QIODevice::ReadOnly)) {
        if (failure) {
            *failure = input.errorString();
        }
        return std::nullopt;
    }
    return ProfileText::parse(fromWindows1252(input.readAll()));
}

// For a change: a file that exists but cannot be read is an Error, so that a write never
// replaces what it could not see.
ProfileText readProfileForChange(const QString& path) {
    QString failure;
    std::optional<ProfileText> text = readProfile(path, &failure);
    if (!failure.isEmpty()) {
        throw Error(QStringLiteral("Cannot read the ini file %1: %2").arg(path, failure));
    }
    return text.value_or(ProfileText());
}

void writeProfile(const QString& path, const ProfileText& text) {
    if (const std::optional<QString> cause = saveFileContents(path, toWindows1252(text.format()))) {
        throw Error(QStringLiteral("Cannot write the ini file %1: %2").arg(path, *cause));
    }
}

// The lock every change of the file holds; its name is the file's in lower case, so that all
// spellings of one file share it.
QString lockFilePath(const QString& path) {
    const QFileInfo info(path);
    return QDir(info.absolutePath()).filePath(info.fileName().toLower() + QStringLiteral(".lock"));
}

}  // namespace

QString windowsFolder() {
    const QString folder = qEnvironmentVariable("QUELM_WINDIR");
    if (!folder.isEmpty()) {
        return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quelm");
}

QString profileFilePath(const QString& fileName) {
    const QFileInfo given(fileName);
    const bool bare = !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'));
    const QDir folder(bare ? windowsFolder() : given.absolutePath());
    const QString name = bare ? fileName : given.fileName();
    if (folder.exists(name)) {
        return folder.filePath(name);
    }
    const QStringList entries = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return folder.filePath(entry);
        }
    }
    return folder.filePath(name);
}

ProfileFile::ProfileFile(const QString& fileName) : fileName_(fileName) {}

QString ProfileFile::path() const {
    return profileFilePath(fileName_);
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const std::optional<ProfileText> text = readProfile(path());
    if (!text) {
        return defaultValue;
    }
    return text->value(section, key).value_or(defaultValue);
}

int ProfileFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    bool isNumber = false;
    const int value = readString(section, key, QString()).toInt(&isNumber);
    return isNumber ? value : defaultValue;
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (const std::optional<QString> reason = unwritableReason(section, key, value)) {
        throw Error(QStringLiteral("Cannot write the ini file %1: %2").arg(path(), *reason));
    }
    const QString firstPath = path();
    if (const std::optional<QString> failure =
            makeOwnerOnlyFolder(QFileInfo(firstPath).absolutePath())) {
        throw Error(QStringLiteral("Cannot write the ini file %1: %2").arg(firstPath, *failure));
    }
    try {
        ByteRangeLockFile lock(lockFilePath(firstPath));
        if (!lock.lockWithin(0, ByteRangeLockFile::LockMode::Exclusive, kLockWait)) {
            throw Error(QStringLiteral("Cannot write the ini file %1: another program keeps it "
                                       "locked")
                            .arg(firstPath));
        }
        // Under the lock, find the file again: another program may have created it meanwhile.
        const QString lockedPath = path();
        ProfileText text = readProfileForChange(lockedPath);
        text.setValue(section, key, value);
        writeProfile(lockedPath, text);
    } catch (const FileLockError& failure) {
        throw Error(
            QStringLiteral("Cannot write the ini file %1: %2").arg(firstPath, failure.reason()));
    }
}

void ProfileFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace quelm::profile
