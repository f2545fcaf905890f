#pragma once

#include "platform/profile/profile_text.h"

#include <QString>

#include <optional>

namespace quelm::profile {

// The folder that ini files named without a folder live in: QUELM_WINDIR when set, else the
// user's configuration folder for the system (~/.config/quelm).
QString windowsFolder();
// Where an ini file is: a name without a folder lives in the Windows folder. The file name
// matches without regard to letter case, so an existing "QUELM.INI" is the file "quelm.ini" names;
// a file that does not exist yet keeps the name as given.
QString profileFilePath(const QString& fileName);
// The lines of the ini file at `path`, read as ProfileFile reads them but also as UTF-8 without
// a byte-order mark when the bytes are valid UTF-8 (decodeReadOnlyProfile): for files that are
// only read; nullopt when it does not exist. A file that exists but cannot be read is an Error
// naming it, for a caller that must not take an unreadable file for a missing one.
std::optional<ProfileText> readProfileLines(const QString& path);

// One ini file, read and written as the Windows profile functions do: section and key names match
// without regard to case (the first match wins), blanks around names and values are trimmed, a
// value in matching double quotes loses them. A missing file, one that cannot be opened, a missing
// section or key give the default. A write changes only that key, keeps every other line as it was,
// creates the file and the section when missing, and replaces the whole file at once under a lock,
// so that two programs writing different keys both keep theirs. The text is Windows-1252 (UTF-8
// after a byte-order mark), lines end CR LF.
//
// The file is read once, at the first read of a key, and its text kept for every later read
// through this object (a write keeps what it wrote); make a new object to see another program's
// changes. Only a regular file of at most 1 MiB is read: any other file in its place is an Error
// naming it, for reads and writes alike.
class ProfileFile {
public:
    explicit ProfileFile(const QString& fileName);

    // Where the file is now (or will be): looked up afresh, since another program may create it.
    QString path() const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // A value that is not a whole number gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // A whole number other than 0, of any length, is true; text that is no whole number gives the
    // default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // A failure to read, lock or write the file is an Error naming it.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Written "1" or "0".
    void writeBool(const QString& section, const QString& key, bool value);

private:
    const ProfileText& text() const;

    QString fileName_;
    mutable std::optional<ProfileText> read_;
};

}  // namespace quelm::profile
