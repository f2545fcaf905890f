/*
 * Lists every table file of a data folder with its fields and record count, or the reason it
 * cannot be used. checkDataFolder opens each table through the engine's TTable to learn its fields
 * and count and closes it. Only then does it reopen the file on a shared, read-only connection so
 * the date scan can run plain SQL on it. An engine error at any step ends that table's check with
 * the error's text and leaves ok false, and the loop goes on with the next table.
 */
#include "platform/db/data_folder_check.h"

#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/db/table_file.h"
#include "platform/sqlite/sql_identifier.h"

namespace quelm::db {

namespace {

// The first date of the table stored as text that does not begin 'YYYY-MM-DD': reads by date
// compare the stored text, and pass over it without a word. Numbers are days, read as such.
QString dateReadsByDatePassOver(const Session& session, const QString& folder, const QString& name,
                                const QList<FieldDefinition>& fields) {
    // Opened only after checkDataFolder has closed the table, so the table and this connection
    // never hold the file at the same time.
    const TableFile file(session, folder, name, TableFile::Access::Shared,
                         EngineConnection::Mode::ReadOnly);
    for (const FieldDefinition& field : fields) {
        if (field.type != FieldType::Date && field.type != FieldType::DateTime) {
            continue;
        }
        const QString column = quoteIdentifier(field.name);
        // One query per date field, stopping at the first offending row. It looks for text values,
        // blanks excepted, that do not begin with four digits, a dash, two digits, a dash and two
        // digits. A value written day/month/year is returned; one beginning year-month-day passes,
        // whatever follows. Numbers are not text and never match.
        EngineStatement select(
            file.connection(),
            QStringLiteral("SELECT rowid, %1 FROM %2 WHERE typeof(%1) = 'text' AND trim(%1) <> '' "
                           "AND NOT %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' LIMIT 1")
                .arg(column, quoteIdentifier(file.sqlName())));
        // Only the first bad value of the first bad field is reported; later fields are not
        // scanned.
        if (select.step()) {
            return QStringLiteral(
                       "record %1 (rowid): the field %2 holds '%3', a date not stored as "
                       "YYYY-MM-DD, which reads by date pass over")
                .arg(select.value(0).toLongLong())
                .arg(field.name, select.value(1).toString());
        }
    }
    // An empty string is what marks the table as passing.
    return QString();
}

}  // namespace

QList<TableCheck> checkDataFolder(Session& session, const QString& folder, bool exclusive) {
    QList<TableCheck> checks;
    for (const QString& name : session.GetTableNames(folder, QStringLiteral("*.db"))) {
        TableCheck check;
        check.name = name;
        TTable table(session);
        table.SetDatabaseName(folder);
        table.SetTableName(name);
        table.SetExclusive(exclusive);
        // An exclusive check opens the table for writing; a shared one opens it read-only.
        table.SetReadOnly(!exclusive);
        try {
            table.Open();
            for (int i = 0; i < table.FieldCount(); ++i) {
                const Field& field = table.Fields(i);
                check.fields.append({field.FieldName(), field.DataType()});
            }
            // The count is taken while the table is still open, and Close must come before the
            // date scan reopens the file.
            check.recordCount = table.RecordCount();
            table.Close();
            check.reason = dateReadsByDatePassOver(session, folder, name, check.fields);
            // ok is set only here, so a table that threw keeps its default of false.
            check.ok = check.reason.isEmpty();
        } catch (const EngineError& error) {
            check.reason = error.text();
        }
        checks.append(check);
    }
    return checks;
}

}  // namespace quelm::db
