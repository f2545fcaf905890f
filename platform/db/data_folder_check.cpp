#include "platform/db/data_folder_check.h"

#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/db/table.h"

namespace quelm::db {

QList<TableCheck> checkDataFolder(Session& session, const QString& folder, bool exclusive) {
    QList<TableCheck> checks;
    for (const QString& name : session.GetTableNames(folder, QStringLiteral("*.db"))) {
        TableCheck check;
        check.name = name;
        TTable table(session);
        table.SetDatabaseName(folder);
        table.SetTableName(name);
        table.SetExclusive(exclusive);
        table.SetReadOnly(!exclusive);
        try {
            table.Open();
            for (int i = 0; i < table.FieldCount(); ++i) {
                const Field& field = table.Fields(i);
                check.fields.append({field.FieldName(), field.DataType()});
            }
            check.recordCount = table.RecordCount();
            table.Close();
            check.ok = true;
        } catch (const EngineError& error) {
            check.reason = error.text();
        }
        checks.append(check);
    }
    return checks;
}

}  // namespace quelm::db
