#pragma once

#include "platform/db/field_value.h"

#include <QList>
#include <QString>

namespace quelm::db {

class Session;

// One table of a data folder as an open found it: its fields and records, or why it failed.
struct TableCheck {
    QString name;
    bool ok = false;
    QString reason;
    QList<FieldDefinition> fields;
    int recordCount = 0;
};

// Opens every table file ("*.db") of the folder in turn, read-only and shared, or exclusively
// (as an upgrade does before it moves the folder), and closes it again. A table that opens but
// holds a date stored as text in another form than 'YYYY-MM-DD...' (which reads by date, as the
// export's, pass over) fails too, naming the record and field.
QList<TableCheck> checkDataFolder(Session& session, const QString& folder, bool exclusive);

}  // namespace quelm::db
