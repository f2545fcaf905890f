#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quelm::upgrade {

// `name` inside `folder`, joined with the platform's separator. An empty folder gives the bare
// name (relative to the working folder), never a name at the root of the file system.
QString joinPath(const QString& folder, const QString& name);

// Whether two names lead to the same folder: "/data", "/data/" and a link to it are one folder.
bool sameFolder(const QString& first, const QString& second);

// The names of the folder's ordinary files: not folders, and not the files the platform hides
// (names starting with a dot here) or keeps for the system. Nullopt when it cannot be listed.
std::optional<QStringList> ordinaryFiles(const QString& folder);

// Moves one file: a rename where it can be done (it replaces the target at once, whatever its
// permissions); across file systems a checked copy that replaces the target only once it is
// whole, then the source is deleted. A failure at any byte leaves the target as it was and the
// source whole.
bool moveFile(const QString& source, const QString& target);

// The name of the folder's first entry (hidden ones included) that is a symbolic link leading
// outside the folder, or nowhere; nullopt when there is none.
std::optional<QString> linkLeavingFolder(const QString& folder);

// Moves every ordinary file of `from` except "PDOXUSRS.NET" into `to` under the same name,
// replacing a file there. Fails when `from` cannot be listed or a file cannot be moved (it then
// stops at that file). Files keep their dates and contents, and each is whole in one of the two
// folders whenever the move stops. `moved`, when given, gets the name of each file moved.
bool moveAllFiles(const QString& from, const QString& to, QStringList* moved = nullptr);

// Deletes every file (not subfolders) of the folder, stopping at the first that cannot be
// deleted. Fails when the folder cannot be listed or a deletion fails; an empty folder succeeds.
bool emptyFolder(const QString& folder);

}  // namespace quelm::upgrade
