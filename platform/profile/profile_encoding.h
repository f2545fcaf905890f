#pragma once

#include "platform/profile/profile_text.h"

#include <QByteArray>

namespace quelm::profile {

// The lines of an ini file and how its bytes spell them: Windows-1252, or UTF-8 when the file
// starts with the UTF-8 byte-order mark, as editors that save UTF-8 write it.
struct EncodedProfile {
    ProfileText text;
    bool utf8 = false;
};

EncodedProfile decodeProfile(const QByteArray& bytes);
// The lines of a file that is only read, never written back (the alias file): also UTF-8
// without the mark when its bytes are valid UTF-8, as editors save UTF-8 today, else
// Windows-1252. A file of plain ASCII reads the same either way.
ProfileText decodeReadOnlyProfile(const QByteArray& bytes);
// A UTF-8 file keeps its mark, so that it stays UTF-8 for every program that reads it.
QByteArray encodeProfile(const EncodedProfile& profile);

}  // namespace quelm::profile
