// The engine's connections to a database server, through Qt's MySQL driver.
#include "common/utf8_text.h"
#include "platform/db/engine_backend.h"
#include "platform/db/engine_error.h"
#include "platform/db/field_value.h"
#include "platform/db/server_connection.h"
#include "platform/db/server_password.h"
#include "platform/db/session.h"

#include <QAtomicInteger>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quelm::db {

namespace {

// The name under which Qt's MySQL driver is registered; isDriverAvailable is asked about it before
// any connection is added under it.
const QString kDriver = QStringLiteral("QMYSQL");

// Maps the server's native error number to the engine's codes, so callers can tell a busy table or
// a duplicate key from other failures. An error whose native code is not a number counts as
// General.
EngineErrorCode codeOf(const QSqlError& error) {
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    if (!isNumber) {
        return EngineErrorCode::General;
    }
    switch (code) {
        case 1205:  // lock wait timeout, also at once for NOWAIT
        case 1213:  // deadlock; a cluster's certification conflict at commit
        case 1412:  // a table replaced or emptied since a read as of one moment began
            return EngineErrorCode::TableBusy;
        case 1062:  // duplicate key
            return EngineErrorCode::KeyViolation;
        case 1146:  // no such table
            return EngineErrorCode::TableNotFound;
        case 1054:  // no such column
            return EngineErrorCode::FieldNotFound;
        default:
            return EngineErrorCode::General;
    }
}

// Counts every statement handed to a server by any connection of the program. It is raised before
// each exec, so failed statements count too; ROLLBACK is not counted. It is atomic so that the
// count stays exact whichever thread runs a statement.
QAtomicInteger<qint64> statementsSent{0};

// Qt keeps connections by name, and adding a name a second time replaces the first connection. The
// counter gives each connection a name of its own, for example quelm-server-0 and then
// quelm-server-1.
QString uniqueConnectionName() {
    static QAtomicInteger<quint64> next{0};
    return QStringLiteral("quelm-server-%1").arg(next.fetchAndAddRelaxed(1));
}

// A value as the server is to store it. Qt's driver sends an empty string without data as NULL;
// a table file keeps it as the empty text it is.
QVariant boundForm(const QVariant& value) {
    // A null QString() and an empty QString("") differ only in isNull. Only the null one is turned
    // into an empty string; every other value is bound as it is.
    if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
        return QVariant(QString(QLatin1String("")));
    }
    return value;
}

// The stored form of field_value.h: whole numbers as qint64, dates and date-times as text.
QVariant storedForm(const QVariant& value) {
    // A NULL from the server stays an invalid QVariant whatever its column type, so callers see
    // NULL rather than 0 or empty text.
    if (value.isNull()) {
        return QVariant();
    }
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Every integral kind, bool included, becomes qint64, so true gives 1.
            return value.toLongLong();
        case QMetaType::Float:
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QDate:
            // Fixed-width, zero-padded formats give text that sorts in time order and carries no
            // time zone.
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::QByteArray:  // text in binary order comes as its bytes
            return storedUtf8Text(value.toByteArray());
        default:
            // Strings and any other kind are kept as their text.
            return value.toString();
    }
}

// The declared type a table file would give a column of this kind of the server's.
QString declaredTypeOf(const QSqlField& field) {
    // Used when a column's comment names no type. Floating-point kinds give REAL, text and bytes
    // give TEXT, and every other kind gives INTEGER.
    switch (field.metaType().id()) {
        case QMetaType::Float:
        case QMetaType::Double:
            return QStringLiteral("REAL");
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return QStringLiteral("TEXT");
        default:
            return QStringLiteral("INTEGER");
    }
}

// A prepared statement on a forward-only query. It executes lazily at the first step, so the
// values bound before then are the ones sent, and reset lets the same prepared text run again with
// new bindings. Every driver failure throws an EngineError that carries the connection's context.
class ServerStatement final : public StatementBackend {
public:
    ServerStatement(const QSqlDatabase& database, const QString& context, const QString& sql)
        : database_(database), query_(database), context_(context) {
        // Forward-only is set before prepare because rows are read once, in order, so the driver
        // need not keep the whole result.
        query_.setForwardOnly(true);
        if (!query_.prepare(sql)) {
            fail();
        }
    }

    void bind(const QVariantList& values) override {
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Binding is positional: value i fills the i-th ? of the prepared text.
            query_.bindValue(static_cast<int>(i), boundForm(values.at(i)));
        }
    }
    bool step() override {
        // The query runs once per execution; later steps only move to the next row.
        if (!executed_) {
            ++statementsSent;
            if (!query_.exec()) {
                fail();
            }
            executed_ = true;
            // The record is taken right after exec, so columnCount, columnName and declaredType
            // describe the result only after the first step.
            record_ = query_.record();
        }
        // A statement that returns no rows is finished after its single execution.
        if (!query_.isSelect()) {
            return false;
        }
        if (query_.next()) {
            return true;
        }
        // next() returns false both at the end of the rows and on a failed fetch; only lastError
        // tells the two apart.
        if (query_.lastError().isValid()) {
            fail();
        }
        return false;
    }
    void reset() override {
        // finish frees the active result but keeps the prepared statement and its bindings;
        // clearing executed_ makes the next step execute again.
        query_.finish();
        executed_ = false;
    }
    int columnCount() const override { return record_.count(); }
    QString columnName(int column) const override { return record_.fieldName(column); }
    // A table's column has the type its comment keeps (createServerTableSql); an expression has
    // none, as in a table file.
    QString declaredType(int column) const override {
        const QSqlField field = record_.field(column);
        if (field.tableName().isEmpty()) {
            return QString();
        }
        // Counted and checked as every statement is: a failed read is an error, not a guess.
        QSqlQuery comment(database_);
        ++statementsSent;
        // Runs one catalogue query per call, for the table and column the driver reports for this
        // field.
        bool read = comment.prepare(QStringLiteral(
            "SELECT COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
            "DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?"));
        if (read) {
            comment.addBindValue(field.tableName());
            comment.addBindValue(field.name());
            read = comment.exec();
        }
        if (!read) {
            const QSqlError error = comment.lastError();
            throw EngineError(codeOf(error), context_ + QStringLiteral(": ") + error.text());
        }
        if (comment.next()) {
            const QString type = comment.value(0).toString();
            // The comment counts only when turning it into a type and back gives the same text,
            // that is, when it is spelled exactly as fieldTypeName spells a type. Any other
            // comment, or no row, falls back to the type of the server's column.
            if (fieldTypeName(fieldTypeFromDeclared(type)) == type) {
                return type;
            }
        }
        return declaredTypeOf(field);
    }
    // Values come back in their stored form, so a server row reads like a table file's row.
    QVariant value(int column) const override { return storedForm(query_.value(column)); }

private:
    // Reads the query's lastError, so it must be called right after the prepare, exec or next that
    // failed.
    [[noreturn]] void fail() const {
        const QSqlError error = query_.lastError();
        throw EngineError(codeOf(error), context_ + QStringLiteral(": ") + error.text());
    }

    // Kept beside the query so that declaredType can run its catalogue query on the same
    // connection.
    QSqlDatabase database_;
    QSqlQuery query_;
    QString context_;
    // True from the first step until reset; it decides whether step executes the query.
    bool executed_ = false;
    QSqlRecord record_;
};

// One connection to the server, or a handle that shares another's. The owning form registers a
// uniquely named Qt connection, opens it with the session settings below and removes it when
// destroyed. A handle only copies the owner's QSqlDatabase and never closes it.
class ServerConnectionBackend final : public ConnectionBackend {
public:
    ServerConnectionBackend(const Database& database, const QString& subject)
        : name_(uniqueConnectionName()),
          where_(QStringLiteral("Database %1 (server %2)")
                     .arg(database.DatabaseName(), serverAddress(database))),
          context_(contextOf(where_, subject)) {
        const QString socket = database.Param(QStringLiteral("Socket"));
        // A ';' would add options of its own to the driver's list below.
        if (socket.contains(QLatin1Char(';'))) {
            throw EngineError(EngineErrorCode::General,
                              context_ + QStringLiteral(": a Socket may not hold ';'."));
        }
        const QString passwordFile = database.Param(QStringLiteral("PasswordFile"));
        QString password;
        try {
            // A failure to read the password file is rethrown with its code kept and this
            // connection's context in front. Without a PasswordFile the password stays empty.
            password = passwordFile.isEmpty() ? QString() : readServerPassword(passwordFile);
        } catch (const EngineError& error) {
            throw EngineError(error.code(), context_ + QStringLiteral(": ") + error.text());
        }
        // Asked first: a missing driver is then one clear line, not Qt's list of the others.
        if (!QSqlDatabase::isDriverAvailable(kDriver)) {
            throw EngineError(EngineErrorCode::General,
                              context_ + QStringLiteral(": the MySQL driver of Qt is not "
                                                        "installed (package libqt6sql6-mysql)."));
        }
        // From here on a Qt connection exists under name_, and the guard below removes it on any
        // throw.
        database_ = QSqlDatabase::addDatabase(kDriver, name_);
        // Whatever stops the connection from here on leaves no connection registered with Qt.
        auto unregister = qScopeGuard([this] { release(); });
        database_.setDatabaseName(database.Param(QStringLiteral("Database")));
        database_.setUserName(database.Param(QStringLiteral("User")));
        database_.setPassword(password);
        // Read before the options are built, so a bad ReadTimeout throws before any connection
        // attempt; the same value bounds both reads and writes.
        const QString timeout = QString::number(readTimeoutSeconds(database));
        // A server that stops answering ends the statement instead of holding it for ever.
        QStringList options{QStringLiteral("CLIENT_FOUND_ROWS"),
                            QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"),
                            QStringLiteral("MYSQL_OPT_READ_TIMEOUT=") + timeout,
                            QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=") + timeout};
        // A socket takes precedence over Host and Port, which are then not set at all.
        if (!socket.isEmpty()) {
            options.append(QStringLiteral("UNIX_SOCKET=") + socket);
        } else {
            database_.setHostName(database.Param(QStringLiteral("Host")));
            // A Port that is not a number gives 0.
            database_.setPort(database.Param(QStringLiteral("Port")).toInt());
        }
        database_.setConnectOptions(options.join(QLatin1Char(';')));
        // Whatever its native code, a failed open is reported as General, with Qt's text.
        if (!database_.open()) {
            const QSqlError error = database_.lastError();
            throw EngineError(EngineErrorCode::General,
                              context_ + QStringLiteral(": cannot connect: ") + error.text());
        }
        // Names quoted as a table file's are; reads see what other programs committed.
        execute(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"), {});
        execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"), {});
        // Another program's lock is waited for at most as long as a table file's.
        execute(QStringLiteral("SET SESSION lock_wait_timeout = 10, innodb_lock_wait_timeout = 10"),
                {});
        // Only a fully set-up connection stays registered; dismissing the guard leaves its removal
        // to the destructor.
        unregister.dismiss();
    }

    // A handle on the connection of `owner`, which stays the owner's to close.
    ServerConnectionBackend(const ServerConnectionBackend& owner, const QString& subject)
        : where_(owner.where_), context_(contextOf(where_, subject)), database_(owner.database_) {}

    // For a handle, release only drops its copy, since name_ is empty.
    ~ServerConnectionBackend() override { release(); }

    // An empty value gives the default of 60 seconds; anything else must be a whole number from 1
    // to 3600. For example, "90" gives 90, while "0", "abc" and "4000" throw.
    int readTimeoutSeconds(const Database& database) const {
        const QString given = database.Param(QStringLiteral("ReadTimeout"));
        if (given.isEmpty()) {
            return kDefaultReadTimeoutSeconds;
        }
        bool isNumber = false;
        const int seconds = given.toInt(&isNumber);
        if (!isNumber || seconds < 1 || seconds > kLongestReadTimeoutSeconds) {
            throw EngineError(EngineErrorCode::General,
                              context_ + QStringLiteral(": ReadTimeout needs 1 to %1 seconds.")
                                             .arg(kLongestReadTimeoutSeconds));
        }
        return seconds;
    }

    SqlDialect dialect() const override { return SqlDialect::Server; }
    // Runs a statement that needs no rows back. Without values the text is sent as it stands; with
    // values it is prepared and each value is bound in order, stopping at the first failure. On
    // success it updates what changes() and lastInsertRowid() report.
    void execute(const QString& sql, const QVariantList& values) override {
        QSqlQuery query(database_);
        ++statementsSent;
        bool done = false;
        if (values.isEmpty()) {
            done = query.exec(sql);
        } else {
            done = query.prepare(sql);
            for (qsizetype i = 0; done && i < values.size(); ++i) {
                query.bindValue(static_cast<int>(i), boundForm(values.at(i)));
            }
            done = done && query.exec();
        }
        if (!done) {
            const QSqlError error = query.lastError();
            throw EngineError(codeOf(error), context_ + QStringLiteral(": ") + error.text());
        }
        // With CLIENT_FOUND_ROWS set at connect, an UPDATE reports the rows it matched and not
        // only those it changed; a row rewritten with its own values still counts as 1.
        changes_ = query.numRowsAffected();
        const QVariant id = query.lastInsertId();
        // A statement that makes no new auto-increment id leaves the last one in place, so
        // lastInsertRowid keeps the id of the latest insert that made one.
        if (id.isValid()) {
            lastInsertRowid_ = id.toLongLong();
        }
    }
    // Each statement gets its own QSqlQuery on this connection and uses this connection's context
    // in its errors.
    std::unique_ptr<StatementBackend> prepare(const QString& sql) override {
        return std::make_unique<ServerStatement>(database_, context_, sql);
    }
    // START TRANSACTION and COMMIT go through execute, so they are counted and throw like any
    // other statement.
    void beginWrite() override { execute(QStringLiteral("START TRANSACTION"), {}); }
    void commit() override { execute(QStringLiteral("COMMIT"), {}); }
    // Any error of ROLLBACK is dropped, and ROLLBACK is not counted.
    void rollback() noexcept override {
        QSqlQuery query(database_);
        query.exec(QStringLiteral("ROLLBACK"));
    }
    qint64 lastInsertRowid() const override { return lastInsertRowid_; }
    qint64 changes() const override { return changes_; }

private:
    // For example, where "Database Sales (server db1:3306)" with subject "orders" gives "Database
    // Sales (server db1:3306), table orders".
    static QString contextOf(const QString& where, const QString& subject) {
        return subject.isEmpty() ? where : where + QStringLiteral(", table ") + subject;
    }

    // The copy in database_ is dropped before removeDatabase, which expects no copy of the
    // connection to be left in use. A handle, whose name_ is empty, only drops its copy.
    void release() {
        if (name_.isEmpty()) {
            database_ = QSqlDatabase();
            return;
        }
        if (database_.isValid()) {
            database_.close();
        }
        database_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }

    QString name_;  // empty for a handle on another's connection
    QString where_;
    QString context_;
    QSqlDatabase database_;
    qint64 changes_ = 0;
    qint64 lastInsertRowid_ = 0;
};

}  // namespace

// A relaxed load is enough because this is a count, not a synchronisation point.
qint64 serverStatementsSent() {
    return statementsSent.loadRelaxed();
}

// DBTYPE must be exactly "MYSQL", though the parameter name itself matches in any case, and either
// Socket or Host must be set.
bool isOnServer(const Database& database) {
    return database.Param(QStringLiteral("DBTYPE")) == QLatin1String("MYSQL") &&
           (!database.Param(QStringLiteral("Socket")).isEmpty() ||
            !database.Param(QStringLiteral("Host")).isEmpty());
}

// For example, Host "db1" with Port "3306" gives "db1:3306".
QString serverAddress(const Database& database) {
    const QString socket = database.Param(QStringLiteral("Socket"));
    if (!socket.isEmpty()) {
        return socket;
    }
    return database.Param(QStringLiteral("Host")) + QLatin1Char(':') +
           database.Param(QStringLiteral("Port"));
}

EngineConnection serverConnection(const Database& database, const QString& subject) {
    return EngineConnection(std::make_unique<ServerConnectionBackend>(database, subject));
}

EngineConnection serverConnectionSharing(const EngineConnection& shared, const QString& subject) {
    // The shared connection must be a server connection; dynamic_cast to a reference throws
    // std::bad_cast otherwise. The handle reuses the owner's QSqlDatabase, so its statements run
    // in the owner's transaction.
    const auto& owner = dynamic_cast<const ServerConnectionBackend&>(shared.backend());
    return EngineConnection(std::make_unique<ServerConnectionBackend>(owner, subject));
}

}  // namespace quelm::db

namespace quelm::db {

QStringList serverTableNames(const Database& database, const QString& pattern) {
    // wildcardToRegularExpression matches the whole name, as a file pattern such as "*.db" does.
    const QRegularExpression wanted(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
    // Opens a connection of its own for the listing, which closes when the function returns.
    EngineConnection connection = serverConnection(database, QString());
    EngineStatement tables(connection,
                           QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                          "WHERE TABLE_SCHEMA = DATABASE()"));
    QStringList names;
    while (tables.step()) {
        const QString name = tables.value(0).toString();
        // The engine's own tables, such as quelm_open_locks, are left out; the prefix is compared
        // case-sensitively.
        if (!name.startsWith(QLatin1String("quelm_")) &&
            wanted.match(name + QStringLiteral(".db")).hasMatch()) {
            names.append(name);
        }
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

}  // namespace quelm::db
