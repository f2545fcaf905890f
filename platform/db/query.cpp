/*
 * Runs a query's SQL once and keeps every result row in memory, then browses them as a data set.
 * For a server database, the SQL runs on a server connection. Otherwise the SQL is prepared on an
 * in-memory SQLite connection. Each time a prepare fails on a missing table, QueryTables opens
 * that table's file under a shared lock, attaches it read-only, and the prepare is retried. The
 * files and their locks live only until run returns, after all rows have been read.
 */
#include "platform/db/query.h"

#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "platform/db/session.h"
#include "platform/db/table_file.h"
#include "platform/db/table_sql.h"

#include <QUrl>

#include <memory>

namespace quelm::db {

namespace {

constexpr int kMostTables = 10;
// This is the prefix of SQLite's error text for a table it does not know; the table name follows
// it.
const QString kNoSuchTable = QStringLiteral("no such table: ");

// The table that the SQL names but the connection does not have yet; empty for other failures.
QString missingTable(const EngineError& error) {
    const qsizetype at = error.text().indexOf(kNoSuchTable);
    // Everything after the prefix is the name: "no such table: emdetail" gives "emdetail".
    return at < 0 ? QString() : error.text().mid(at + kNoSuchTable.size()).trimmed();
}

// Each table the SQL names is opened as a shared, read-only open would, and joins the query's
// connection read-only under its SQL name while its locks are held.
class QueryTables {
public:
    QueryTables(Session& session, QString databaseName)
        : session_(session), databaseName_(std::move(databaseName)) {}

    void attach(EngineConnection& connection, const QString& sqlName) {
        // A name that is still missing after being attached means its file holds no such table.
        // Throwing here stops the prepare loop from attaching the same table forever.
        if (attached_.contains(sqlName, Qt::CaseInsensitive)) {
            throw EngineError(EngineErrorCode::TableNotFound,
                              QStringLiteral("The file holds no table named %1.").arg(sqlName));
        }
        // The limit is checked before a file is opened, so an eleventh table throws without taking
        // any lock.
        if (static_cast<int>(files_.size()) >= kMostTables) {
            throw EngineError(
                EngineErrorCode::General,
                QStringLiteral("A query may use at most %1 tables.").arg(kMostTables));
        }
        auto file =
            std::make_unique<TableFile>(session_, databaseName_, sqlName, TableFile::Access::Shared,
                                        EngineConnection::Mode::ReadOnly);
        QUrl uri = QUrl::fromLocalFile(file->path());
        // mode=ro makes SQLite open the attached file read-only. The URI is passed as a bound
        // value, not as text in the SQL.
        uri.setQuery(QStringLiteral("mode=ro"));
        connection.execute(attachSql(sqlName), {uri.toString(QUrl::FullyEncoded)});
        // The TableFile is kept alive for as long as the attachment is, so its shared lock stays
        // held while the query reads.
        files_.push_back(std::move(file));
        attached_.append(sqlName);
    }

    // A failure while the query reads, named by the files it reads (SQLite's own words name
    // none of them).
    EngineError named(const EngineError& error) const {
        QStringList paths;
        for (const std::unique_ptr<TableFile>& file : files_) {
            paths.append(file->path());
        }
        return EngineError(error.code(),
                           paths.join(QStringLiteral(", ")) + QStringLiteral(": ") + error.text());
    }

private:
    Session& session_;
    QString databaseName_;
    std::vector<std::unique_ptr<TableFile>> files_;
    QStringList attached_;
};

}  // namespace

Query::Query(Session& session) : session_(session) {}

Query::~Query() = default;

void Query::SetDatabaseName(const QString& name) {
    SetActive(false);
    databaseName_ = name;
}

void Query::SetSQL(const QString& sql) {
    SetActive(false);
    sql_ = sql;
}

void Query::SetParams(const QVariantList& values) {
    SetActive(false);
    params_ = values;
}

void Query::SetActive(bool active) {
    // Activating an open query, or deactivating a closed one, does nothing. Setting the name, SQL
    // or parameters always closes the query, so a changed query runs again only on the next
    // SetActive(true).
    if (active == Active()) {
        return;
    }
    if (active) {
        run();
    } else {
        rows_.clear();
        clearFields();
        setState(DataSetState::Inactive);
    }
}

void Query::run() {
    // A server runs the SQL itself, over its own tables.
    if (const Database* database = session_.serverDatabase(databaseName_)) {
        // The shared connection of the current moment is used when the session has one; otherwise
        // a connection is opened for this run alone. Either way, the shared_ptr keeps it alive
        // until the statement is gone.
        std::shared_ptr<EngineConnection> connection = session_.momentConnection(*database);
        if (!connection) {
            connection = std::make_shared<EngineConnection>(serverConnection(*database, QString()));
        }
        EngineStatement statement(*connection, sql_);
        read(statement);
        return;
    }
    EngineConnection connection(QString(), EngineConnection::Mode::Memory);
    QueryTables tables(session_, databaseName_);
    std::unique_ptr<EngineStatement> statement;
    // Each prepare failure that names a missing table attaches that table and tries again. The
    // loop ends on a successful prepare, on any other error (which is rethrown), or when attach
    // itself throws.
    while (!statement) {
        try {
            statement = std::make_unique<EngineStatement>(connection, sql_);
        } catch (const EngineError& error) {
            const QString table = missingTable(error);
            if (table.isEmpty()) {
                throw;
            }
            tables.attach(connection, table);
        }
    }
    try {
        read(*statement);
    } catch (const EngineError& error) {
        // Errors raised while reading are rethrown with the paths of the files the query reads,
        // keeping the same code.
        throw tables.named(error);
    }
}

void Query::read(EngineStatement& statement) {
    // Parameters are bound to the '?' marks in order. They must be bound before the first step.
    statement.bind(params_);
    std::vector<std::vector<QVariant>> rows;
    // All rows are read before any field exists, so the statement is finished before the data set
    // opens.
    while (statement.step()) {
        std::vector<QVariant> row;
        for (int column = 0; column < statement.columnCount(); ++column) {
            row.push_back(statement.value(column));
        }
        rows.push_back(std::move(row));
    }
    std::vector<std::unique_ptr<Field>> fields;
    for (int column = 0; column < statement.columnCount(); ++column) {
        // A column computed by an expression has no declared type and reads as String.
        const QString declared = statement.declaredType(column);
        fields.push_back(std::make_unique<Field>(
            *this, column, statement.columnName(column),
            declared.isEmpty() ? FieldType::String : fieldTypeFromDeclared(declared)));
    }
    // Rows come first because First, which runs last, shows row 0 through the new fields.
    rows_ = std::move(rows);
    setFields(std::move(fields));
    setState(DataSetState::Browse);
    First();
}

void Query::show(qsizetype row) {
    row_ = row;
    setCurrentRecord(rows_.at(static_cast<size_t>(row)));
}

void Query::First() {
    checkActive();
    // An empty result sets both Bof and Eof and leaves no current record.
    if (rows_.empty()) {
        clearCurrentRecord();
        setEndFlags(true, true);
        return;
    }
    show(0);
    setEndFlags(true, false);
}

void Query::Last() {
    checkActive();
    if (rows_.empty()) {
        clearCurrentRecord();
        setEndFlags(true, true);
        return;
    }
    show(static_cast<qsizetype>(rows_.size()) - 1);
    setEndFlags(false, true);
}

void Query::Next() {
    checkActive();
    if (Eof()) {
        return;
    }
    // Stepping past the last row leaves row_ on that row and only sets Eof. Prior does the same at
    // the first row with Bof.
    const bool moved = row_ + 1 < static_cast<qsizetype>(rows_.size());
    if (moved) {
        show(row_ + 1);
    }
    setEndFlags(false, !moved);
}

void Query::Prior() {
    checkActive();
    if (Bof()) {
        return;
    }
    const bool moved = row_ > 0;
    if (moved) {
        show(row_ - 1);
    }
    setEndFlags(!moved, false);
}

int Query::RecNo() {
    checkActive();
    // Record numbers are 1-based; an empty result gives -1.
    return IsEmpty() ? -1 : static_cast<int>(row_) + 1;
}

int Query::RecordCount() {
    checkActive();
    return static_cast<int>(rows_.size());
}

}  // namespace quelm::db
