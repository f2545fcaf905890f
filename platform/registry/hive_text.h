#pragma once

#include "platform/registry/hive_contents.h"

#include <QByteArray>
#include <QString>

namespace quelm {

// The registry export format that hive files are kept in: "Windows Registry Editor Version 5.00",
// then "[<root>\<key path>]" sections with "Name"="text", @= for the default value, dword:,
// hex(2): (expandable strings), hex(1): (strings with line breaks), hex: (binary) and every
// other hex(<type>): value, which is kept as it is; [-<key>] and "Name"=- delete what was read
// before them. Key paths are at most 512 levels deep, as in the registry. Lines starting with ;
// or # and a ; after a value's data are comments, as support staff write them by hand.

// Reads UTF-16 (with its byte order mark) or UTF-8 text, and the editor's older "REGEDIT4" form
// in Windows-1252 with 8-bit string data. An empty file is an empty hive; anything else that is
// not in the format throws quelm::Error naming `fileName` and the line.
HiveContents parseHiveText(const QByteArray& bytes, const QString& rootName,
                           const QString& fileName);

// Writes UTF-16LE with a byte order mark and CR LF line ends, as the system's own registry
// editor does, so that the file imports there unchanged.
QByteArray formatHiveText(const HiveContents& contents, const QString& rootName);

}  // namespace quelm
