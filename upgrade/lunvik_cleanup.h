#pragma once

#include <QString>

namespace quelm::upgrade {

// Clears an old Lunvik program folder before a Quarnis upgrade: deletes its files except the data
// files and libraries (tables, memos, indexes, ".dll", ".so", ".dat"), then removes the folder if
// that left it empty. Then the same for the "Lunvik" folder of the programs menu.
void clearOldLunvik(const QString& programFolder, const QString& menuFolder);

}  // namespace quelm::upgrade
