#include "platform/db/table_definition.h"

#include "common/shared_file_mode.h"

#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "platform/db/session.h"
#include "platform/db/table_password.h"
#include "platform/db/table_schema.h"
#include "platform/db/table_sql.h"
#include "platform/sqlite/sql_identifier.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace quelm::db {

namespace {

QString createServerTable(const Database& database, const TableLocation& location,
                          const TableDefinition& definition) {
    EngineConnection connection = serverConnection(database, location.sqlName);
    if (tableExists(connection, location.sqlName)) {
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Table \"%1\" already exists.").arg(location.filePath));
    }
    QStringList indexed = definition.primaryKey;
    for (const IndexDefinition& index : definition.indexes) {
        indexed += index.fields;
    }
    // The server commits each statement of a table's definition by itself: a table left without
    // its indexes is dropped again.
    connection.execute(
        createServerTableSql(location.sqlName, definition.fields, definition.primaryKey, indexed));
    try {
        for (const IndexDefinition& index : definition.indexes) {
            connection.execute(createIndexSql(index.name, location.sqlName, index.fields));
        }
    } catch (...) {
        connection.execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(location.sqlName));
        throw;
    }
    return location.filePath;
}

// Everyone who shares the data folder opens its tables.
void shareWithFolder(const QString& tableFile) {
    const int descriptor = ::open(QFile::encodeName(tableFile).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        shareLikeModel(descriptor, tableFile);
        ::close(descriptor);
    }
}

}  // namespace

QString createTable(const Session& session, const QString& databaseName, const QString& tableName,
                    const TableDefinition& definition) {
    if (const Database* database = session.serverDatabase(databaseName)) {
        return createServerTable(*database, session.locateTable(databaseName, tableName),
                                 definition);
    }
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
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw EngineError(EngineErrorCode::General,
                          QStringLiteral("Cannot create table \"%1\".").arg(path));
    }
    return path;
}

void protectTable(const QString& tableFile, const QString& password, int iterations) {
    EngineConnection connection(tableFile, EngineConnection::Mode::ReadWrite);
    writeStoredPassword(connection, QString(), password, iterations);
}

void protectTable(const Session& session, const QString& databaseName, const QString& tableName,
                  const QString& password, int iterations) {
    const TableLocation location = session.locateTable(databaseName, tableName);
    if (const Database* database = session.serverDatabase(databaseName)) {
        EngineConnection connection = serverConnection(*database, location.sqlName);
        writeStoredPassword(connection, location.sqlName, password, iterations);
        return;
    }
    protectTable(location.filePath, password, iterations);
}

}  // namespace quelm::db
