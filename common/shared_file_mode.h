#pragma once

#include <QString>

namespace quelm {

// Where several users share a company or a data folder through a group, a file one of them
// creates beside it must serve the others too. Gives the file just created at `path` (open as
// `descriptor`) the group of its folder and the read and write bits for the group of `model`,
// the file it belongs to (the company, the table, the file it replaces; the folder when empty or
// missing), whatever the creating user's umask. Others get no more than the umask and `model` both
// allow. A user outside the folder's group keeps the file in their own group: the file then serves
// them as it did before.
void shareLikeModel(int descriptor, const QString& path, const QString& model = {});

// Why this user may not open or create `path`: the file's or folder's (or, when it is missing, its
// folder's) owner, group and mode, and what to change, for an error that a site's support can act
// on ("... belongs to user ann and group clerks with mode 0644; ...").
QString accessProblem(const QString& path);

// Why this user cannot open `path` for reading and writing, or make the files a database keeps
// beside it: the owner, group and mode that stop them (accessProblem), or the free space left on
// its disk; else `systemWords`, the system's own account, with what to check.
QString openProblem(const QString& path, const QString& systemWords);

// True when `path` cannot even be looked at because a folder on the way denies this user: it may
// well be there, and "not found" would mislead.
bool isHiddenByPermissions(const QString& path);

// The name of the user this program runs as (its number when it has no name), as the errors
// above name owners.
QString currentUserName();

}  // namespace quelm
