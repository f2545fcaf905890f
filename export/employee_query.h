#pragma once

#include <QList>
#include <QString>

namespace quelm::exporting {

// "select * from emdetail where GroupNo in (1, 4, 12)": the group numbers in decimal, in the
// order given. Without a group the text is not valid SQL, and the failure is a database error,
// as the database engine's would be.
QString EmployeeQueryText(const QList<qint32>& groupNumbers);

// The employee number as the export file carries it: its first 12 characters, blanks kept.
QString exportEmployeeNo(const QString& stored);

}  // namespace quelm::exporting
