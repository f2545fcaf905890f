#include "platform/db/table_file.h"

#include "platform/db/engine_error.h"
#include "platform/db/table_password.h"

#include <QFileInfo>

namespace quelm::db {

TableFile::TableFile(const Session& session, const QString& databaseName, const QString& tableName,
                     Access access, EngineConnection::Mode mode)
    : location_(session.locateTable(databaseName, tableName)) {
    const QString& file = location_.filePath;
    if (!QFileInfo(file).isFile()) {
        throw EngineError(EngineErrorCode::TableNotFound,
                          QStringLiteral("Table \"%1\" does not exist.").arg(file));
    }
    locks_ = std::make_unique<TableLockFile>(file);
    const bool exclusive = access == Access::Exclusive;
    if (!locks_->lockTable(exclusive)) {
        throw EngineError(
            EngineErrorCode::TableBusy,
            exclusive
                ? QStringLiteral("Table %1 is open in another program.").arg(file)
                : QStringLiteral("Table %1 is open exclusively in another program.").arg(file));
    }
    connection_ = std::make_unique<EngineConnection>(file, mode);
    if (const auto stored = readStoredPassword(*connection_);
        stored && !session.holdsPasswordFor(*stored)) {
        throw EngineError(
            EngineErrorCode::PasswordRequired,
            QStringLiteral("Table %1 is protected by a password that the session does not hold.")
                .arg(file));
    }
}

}  // namespace quelm::db
