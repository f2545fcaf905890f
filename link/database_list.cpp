/*
 * Edits a list of database paths in which one entry is checked as the active one, and each edit
 * keeps that single check.
 */
#include "link/database_list.h"

#include <algorithm>

namespace quelm {

qsizetype findDatabase(const DatabaseList& list, const QString& path) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const DatabaseEntry& entry) { return entry.path == path; });
    return found == list.end() ? -1 : found - list.begin();
}

bool addDatabase(DatabaseList& list, const QString& path) {
    if (path.trimmed().isEmpty() || findDatabase(list, path) >= 0) {
        return false;
    }
    // Only an entry added to an empty list starts checked.
    list.append({path, list.isEmpty()});
    return true;
}

void setDatabaseChecked(DatabaseList& list, qsizetype index, bool checked) {
    if (checked) {
        for (qsizetype other = 0; other < list.size(); ++other) {
            list[other].checked = other == index;
        }
        return;
    }
    // Unchecking the only checked entry would leave none, so the check goes straight back.
    list[index].checked = false;
    const bool noneChecked = std::none_of(list.begin(), list.end(),
                                          [](const DatabaseEntry& entry) { return entry.checked; });
    if (noneChecked) {
        list[index].checked = true;
    }
}

void deleteDatabase(DatabaseList& list, qsizetype index) {
    // takeAt hands back the removed entry; deleting the last entry leaves an empty list with
    // nothing checked.
    if (list.takeAt(index).checked && !list.isEmpty()) {
        list.first().checked = true;
    }
}

}  // namespace quelm
