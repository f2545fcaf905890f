#pragma once

#include "platform/db/table_definition.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace quelm::exporting::testing {

// The group detail table "groupdt" as Quelm lays it out, keyed on GroupNo; without the named
// fields when asked.
db::TableDefinition groupDetailDefinition(const QStringList& leftOut = {});
// A record of it for the group, in field order: the given values by field name, every other field
// a value unlike its default (Sched n = n, Rate n = 3600 n, Short n = n + 1, AdjWot 3, and so
// on), so that a test sees which ones were read.
QVariantList groupDetailRow(qint32 groupNo, const QMap<QString, QVariant>& values = {},
                            const QStringList& leftOut = {});

}  // namespace quelm::exporting::testing
