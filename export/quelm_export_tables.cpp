/*
 * Builds the table definitions for the five tables the export reads. Each definition holds its
 * fields, its key fields and its named indexes. Numbered runs of fields are appended by
 * addNumbered, so a definition lists its fields in the order they are added here.
 */
#include "export/quelm_export_tables.h"

namespace quelm::exporting {

namespace {

using db::FieldType;

// Appends stem1 to stem followed by count, so "Rate" with 6 gives Rate1 to Rate6. A count below 1
// adds nothing.
void addNumbered(db::TableDefinition& table, const QString& stem, int count, FieldType type) {
    for (int n = 1; n <= count; ++n) {
        table.fields.append({stem + QString::number(n), type});
    }
}

}  // namespace

db::TableDefinition employeeDetailTable() {
    return {{{QStringLiteral("EmployeeRef"), FieldType::Integer},
             {QStringLiteral("EmployeeNo"), FieldType::String},
             {QStringLiteral("GroupNo"), FieldType::Integer}},
            {},
            {}};
}

db::TableDefinition dailyRatesTable() {
    // No key. The one index, "EmpRef", covers EmployeeRef and then ClockingDate, and the export
    // opens the table with it.
    db::TableDefinition table{{{QStringLiteral("EmployeeRef"), FieldType::Integer},
                               {QStringLiteral("ClockingDate"), FieldType::Date}},
                              {},
                              {{QStringLiteral("EmpRef"),
                                {QStringLiteral("EmployeeRef"), QStringLiteral("ClockingDate")}}}};
    // The rates come before the absence rates: after ClockingDate come Rate1 to Rate6, then
    // AbsRate1 to AbsRate6.
    addNumbered(table, QStringLiteral("Rate"), 6, FieldType::Integer);
    addNumbered(table, QStringLiteral("AbsRate"), 6, FieldType::Integer);
    return table;
}

db::TableDefinition groupDetailTable() {
    db::TableDefinition table{{{QStringLiteral("GroupNo"), FieldType::Integer},
                               {QStringLiteral("GroupType"), FieldType::Integer},
                               {QStringLiteral("PayPeriodType"), FieldType::Integer},
                               {QStringLiteral("PeriodEnd"), FieldType::Integer},
                               {QStringLiteral("PayStartDate"), FieldType::Date},
                               {QStringLiteral("MaxFlexCredit"), FieldType::Integer},
                               {QStringLiteral("MaxFlexDebit"), FieldType::Integer},
                               {QStringLiteral("CurrentWeek"), FieldType::Integer},
                               {QStringLiteral("CurrentDate"), FieldType::Date},
                               {QStringLiteral("NoOfScheds"), FieldType::Integer}},
                              {QStringLiteral("GroupNo")},
                              {}};
    // The 52 Sched fields follow NoOfScheds. After them come the weekly-rate and weekend flags,
    // six Rate fields, five Short fields, AdjWot and AutoGroupNo, in this order.
    addNumbered(table, QStringLiteral("Sched"), 52, FieldType::Integer);
    table.fields.append({QStringLiteral("UseWklyRates"), FieldType::Boolean});
    table.fields.append({QStringLiteral("WklyRateType"), FieldType::Integer});
    table.fields.append({QStringLiteral("IncWeekend"), FieldType::Boolean});
    addNumbered(table, QStringLiteral("Rate"), 6, FieldType::Integer);
    addNumbered(table, QStringLiteral("Short"), 5, FieldType::Integer);
    table.fields.append({QStringLiteral("AdjWot"), FieldType::Integer});
    table.fields.append({QStringLiteral("AutoGroupNo"), FieldType::Integer});
    return table;
}

db::TableDefinition groupNameTable() {
    return {{{QStringLiteral("GroupNo"), FieldType::Integer},
             {QStringLiteral("GroupName"), FieldType::String}},
            {QStringLiteral("GroupNo")},
            {}};
}

db::TableDefinition payrollYearTable() {
    // Year alone, both as the only field and as the key.
    return {{{QStringLiteral("Year"), FieldType::Integer}}, {QStringLiteral("Year")}, {}};
}

}  // namespace quelm::exporting
