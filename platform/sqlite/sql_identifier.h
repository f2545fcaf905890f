#pragma once

#include <QString>

namespace quelm {

// Identifiers built into SQL are always quoted, so that no name can change a statement.
QString quoteIdentifier(const QString& name);

}  // namespace quelm
