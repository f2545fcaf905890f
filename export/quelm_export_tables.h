#pragma once

#include "platform/db/table_definition.h"

namespace quelm::exporting {

// The fields the export reads from Quelm's tables, as definitions a data folder can be made
// from (tests, the benchmark, demonstrations). Quelm's own tables may hold more fields.

// "emdetail": EmployeeRef, EmployeeNo, GroupNo; without a key, so that its natural order is the
// order employees were added in.
db::TableDefinition employeeDetailTable();
// "dlyrates.db": EmployeeRef, ClockingDate, Rate1..Rate6, AbsRate1..AbsRate6, index "EmpRef"
// on EmployeeRef and ClockingDate.
db::TableDefinition dailyRatesTable();
// "groupdt.db": every field a group's details are read from, keyed on GroupNo.
db::TableDefinition groupDetailTable();
// "groupnm.db": GroupNo (the key) and GroupName.
db::TableDefinition groupNameTable();
// "sysyear.db": Year (the key), one record per payroll system year.
db::TableDefinition payrollYearTable();

}  // namespace quelm::exporting
