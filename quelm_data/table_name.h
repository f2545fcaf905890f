#pragma once

#include <QString>

namespace quelm::data {

// A table name reduced to what the key table and the audit trail know it by: the file-name part
// (any folder dropped), at most its first maxLength characters, cut at its first "." and upper
// case. "C:\Data\Clocks.db" becomes "CLOCKS".
QString reducedTableName(const QString& name, int maxLength);

}  // namespace quelm::data
