/*
 * Builds a new table file under a temporary name beside its final path, shares it, and renames it
 * into place, so a failure at any step removes the temporary file and leaves no table. It also
 * writes a password into an existing table file over a read-write connection.
 */
#include "platform/db/table_definition.h"

#include "common/shared_file_mode.h"

#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/db/table_password.h"
#include "platform/db/table_sql.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace quelm::db {

namespace {

// Everyone who shares the data folder opens its tables.
void shareWithFolder(const QString& tableFile) {
    // Read-only is enough to hand the descriptor to shareLikeModel, and O_CLOEXEC keeps it out of
    // child processes. A failed open leaves the file unshared without an error.
    const int descriptor = ::open(QFile::encodeName(tableFile).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        shareLikeModel(descriptor, tableFile);
        ::close(descriptor);
    }
}

}  // namespace

QString createTable(const Session& session, const QString& databaseName, const QString& tableName,
                    const TableDefinition& definition) {
    const TableLocation location = session.locateTable(databaseName, tableName);
    const QString& path = location.filePath;
    const QString& sqlName = location.sqlName;
    if (QFileInfo::exists(path)) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Table \"%1\" already exists.").arg(path));
    }
    const QString temporary =
        path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        // The connection lives only inside the try block, so it is closed before the file is
        // shared and renamed.
        EngineConnection connection(temporary, EngineConnection::Mode::Create);
        connection.execute(createTableSql(sqlName, definition.fields, definition.primaryKey));
        for (const IndexDefinition& index : definition.indexes) {
            connection.execute(createIndexSql(index.name, sqlName, index.fields));
        }
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    shareWithFolder(temporary);
    // QFile::rename does not replace an existing file, so if another program created the table
    // since the exists check, this fails instead of overwriting it.
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Cannot create table \"%1\".").arg(path));
    }
    return path;
}

void protectTable(const QString& tableFile, const QString& password, int iterations) {
    EngineConnection connection(tableFile, EngineConnection::Mode::ReadWrite);
    writeStoredPassword(connection, password, iterations);
}

}  // namespace quelm::db
