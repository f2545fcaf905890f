/*
 * Turns an ini file's bytes into ProfileText and back. Bytes after the UTF-8 mark decode as UTF-8
 * with the mark stripped, and all other bytes as Windows-1252. The recorded flag then chooses the
 * same encoding when the file is written.
 */
#include "platform/profile/profile_encoding.h"

#include "common/utf8_text.h"
#include "common/windows1252.h"

namespace quelm::profile {

namespace {
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr qsizetype kUtf8MarkSize = 3;
}  // namespace

EncodedProfile decodeProfile(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Mark)) {
        return {ProfileText::parse(QString::fromUtf8(bytes.sliced(kUtf8MarkSize))), true};
    }
    return {ProfileText::parse(fromWindows1252(bytes)), false};
}

ProfileText decodeReadOnlyProfile(const QByteArray& bytes) {
    // A file with the mark fails this test and goes on to decodeProfile, which strips it.
    if (!bytes.startsWith(kUtf8Mark) && isValidUtf8(bytes)) {
        return ProfileText::parse(QString::fromUtf8(bytes));
    }
    return decodeProfile(bytes).text;
}

QByteArray encodeProfile(const EncodedProfile& profile) {
    if (profile.utf8) {
        return QByteArray(kUtf8Mark) + profile.text.format().toUtf8();
    }
    return toWindows1252(profile.text.format());
}

}  // namespace quelm::profile
