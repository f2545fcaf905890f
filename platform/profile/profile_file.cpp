#include "platform/profile/profile_file.h"

#include "common/checked_save_file.h"
#include "common/error.h"
#include "common/owner_only_folder.h"
#include "platform/file_lock/byte_range_lock_file.h"
#include "platform/profile/profile_encoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <optional>

namespace quelm::profile {

namespace {

// Long enough for any other program's single change of a small file.
constexpr std::chrono::seconds kLockWait{30};

// Far more than the settings of any program need; a larger file is a mistake, and reading it
// would only take time and memory.
constexpr qint64 kMostProfileBytes = 1024 * 1024;

Error unreadableFile(const QString& path, const QString& cause) {
    return Error(QStringLiteral("Cannot read the ini file %1: %2").arg(path, cause));
}

// The file's bytes; nullopt when it does not exist, or cannot be opened (`failure` then says
// why). A special file (a device, a FIFO, a folder) is refused before it is opened, so that it
// can neither block nor grow without end, and so is a file larger than the limit.
std::optional<QByteArray> readProfileBytes(const QString& path, QString& failure) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return std::nullopt;
    }
    if (!info.isFile()) {
        throw unreadableFile(path, QStringLiteral("it is not a regular file"));
    }
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        failure = input.errorString();
        return std::nullopt;
    }
    // One byte more than allowed tells a file that grew since it was looked at.
    const QByteArray bytes = input.read(kMostProfileBytes + 1);
    if (bytes.size() > kMostProfileBytes) {
        throw unreadableFile(path,
                             QStringLiteral("it is larger than %1 bytes").arg(kMostProfileBytes));
    }
    return bytes;
}

std::optional<EncodedProfile> readProfile(const QString& path, QString& failure) {
    const std::optional<QByteArray> bytes = readProfileBytes(path, failure);
    if (!bytes) {
        return std::nullopt;
    }
    return decodeProfile(*bytes);
}

// For a change: a file that exists but cannot be read is an Error, so that a write never
// replaces what it could not see.
EncodedProfile readProfileForChange(const QString& path) {
    QString failure;
    std::optional<EncodedProfile> profile = readProfile(path, failure);
    if (!failure.isEmpty()) {
        throw unreadableFile(path, failure);
    }
    return profile.value_or(EncodedProfile());
}

void writeProfile(const QString& path, const EncodedProfile& profile) {
    if (const std::optional<QString> cause = saveFileContents(path, encodeProfile(profile))) {
        throw Error(QStringLiteral("Cannot write the ini file %1: %2").arg(path, *cause));
    }
}

bool isDecimalDigit(QChar character) {
    return character.unicode() >= u'0' && character.unicode() <= u'9';
}

// Whether a switch is on: any whole number but 0, however long; nullopt for other text.
std::optional<bool> switchValue(const QString& text) {
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        digits = digits.sliced(1);
    }
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDecimalDigit)) {
        return std::nullopt;
    }
    return std::any_of(digits.begin(), digits.end(),
                       [](QChar digit) { return digit != QLatin1Char('0'); });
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

std::optional<ProfileText> readProfileLines(const QString& path) {
    QString failure;
    const std::optional<QByteArray> bytes = readProfileBytes(path, failure);
    if (!failure.isEmpty()) {
        throw unreadableFile(path, failure);
    }
    if (!bytes) {
        return std::nullopt;
    }
    return decodeReadOnlyProfile(*bytes);
}

ProfileFile::ProfileFile(const QString& fileName) : fileName_(fileName) {}

QString ProfileFile::path() const {
    return profileFilePath(fileName_);
}

const ProfileText& ProfileFile::text() const {
    if (!read_) {
        // A file that cannot be opened reads as a missing one: every key gives its default.
        QString failure;
        read_ = readProfile(path(), failure).value_or(EncodedProfile()).text;
    }
    return *read_;
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    return text().value(section, key).value_or(defaultValue);
}

int ProfileFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    bool isNumber = false;
    const int value = readString(section, key, QString()).toInt(&isNumber);
    return isNumber ? value : defaultValue;
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return switchValue(readString(section, key, QString())).value_or(defaultValue);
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
        ByteRangeLockFile lock(lockFilePath(firstPath), firstPath);
        if (!lock.lockWithin(0, ByteRangeLockFile::LockMode::Exclusive, kLockWait)) {
            throw Error(QStringLiteral("Cannot write the ini file %1: another program keeps it "
                                       "locked")
                            .arg(firstPath));
        }
        // Under the lock, find the file again: another program may have created it meanwhile.
        const QString lockedPath = path();
        EncodedProfile profile = readProfileForChange(lockedPath);
        profile.text.setValue(section, key, value);
        writeProfile(lockedPath, profile);
        read_ = profile.text;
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
