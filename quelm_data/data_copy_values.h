#pragma once

#include <QString>

namespace quelm::db {
class TableFile;
struct TableDefinition;
}  // namespace quelm::db

namespace quelm::data {

// Reads every value of an open source table and refuses the copy, naming the table, the record
// (its rowid) and the field, at the first that the target would not give back as it is: a date
// or date-time not in the stored form, a real in an integer field, a real that is not finite, a
// text in a number field, bytes (a BLOB), text that is not valid UTF-8. On a server target also
// a key or index text over 255 characters, another text over 65,535 bytes, and two primary keys
// that differ only by blanks at their end (the server's text order does not tell them apart).
// Meant to run before anything is written.
void refuseValuesTheTargetWouldChange(const db::TableFile& table,
                                      const db::TableDefinition& definition, bool toServer,
                                      const QString& tableName, const QString& database);

}  // namespace quelm::data
