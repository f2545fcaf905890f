#pragma once

#include <QList>
#include <QString>

namespace quelm::db {
class Field;
}

namespace quelm::exporting {

// "select * from emdetail where GroupNo in (1, 4, 12)": the group numbers in decimal, in the
// order given. Without a group the text is not valid SQL, and the failure is a database error,
// as the database engine's would be.
QString EmployeeQueryText(const QList<qint32>& groupNumbers);

// An employee row's EmployeeRef, the key of its daily rates: a blank one, text, or one beyond 32
// bits (which would pick up another employee's hours) fails, naming the row (1 for the first).
qint32 EmployeeReference(const db::Field& field, int rowNumber);

// The employee number as the export file carries it: its first 12 characters, blanks kept.
QString exportEmployeeNo(const QString& stored);

}  // namespace quelm::exporting
