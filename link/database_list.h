#pragma once

#include "link/link_settings.h"

#include <QList>
#include <QString>

namespace quelm {

// The edits of the setup dialog's database list, which `settings set` makes the same way. Once
// one entry is checked, every edit leaves exactly one checked.
using DatabaseList = QList<DatabaseEntry>;

// The position of the entry whose path equals `path` exactly (letter case and blanks count), or
// -1.
qsizetype findDatabase(const DatabaseList& list, const QString& path);

// Appends `path` as given unless it is blank or already listed exactly; the first entry of an
// empty list is checked at once. Returns whether it was added.
bool addDatabase(DatabaseList& list, const QString& path);

// The user set the check of entry `index` to `checked`: a checked entry becomes the only checked
// one; the last checked entry cannot be unchecked.
void setDatabaseChecked(DatabaseList& list, qsizetype index, bool checked);

// Deletes entry `index`; when it was the checked one, the first entry left is checked.
void deleteDatabase(DatabaseList& list, qsizetype index);

}  // namespace quelm
