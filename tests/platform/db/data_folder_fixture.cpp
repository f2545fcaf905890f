/*
 * Gives each test a temporary data folder and a Session, and, when wantsServer says so, a database
 * of its own on the test server. That database is created in useServer and dropped in the
 * destructor. The table helpers create and fill tables, and execute and select run plain SQL
 * against either backend through connectionTo, which chooses a server connection or a table file.
 * HeldTable runs db_lock_helper as a separate process holding a table and talks to it in lines. It
 * waits for "ready", writes "release" and waits for "released", and closes its input to end it.
 */
#include "tests/platform/db/data_folder_fixture.h"

#include "platform/db/engine_connection.h"
#include "platform/db/server_connection.h"
#include "platform/sqlite/sql_identifier.h"
#include "tests/platform/db/database_address.h"
#include "tests/support/test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quelm::db::testing {

namespace {

// One minute, used for every wait on the helper process: its start, each line it prints and its
// end.
constexpr int kProcessWaitMilliseconds = 60000;

// What the test server's start leaves for the tests (scripts/mariadb-private,
// tests/CMakeLists.txt).
const QString kServerLoginFile = QStringLiteral(QUELM_BINARY_DIR "/test-server/login");

// The test server's login, with no database chosen; empty without a running test server.
std::optional<Database> readServerLogin() {
    // Without the test server's login facts there is nothing to log in with, and callers take an
    // empty result to mean no server.
    const std::optional<quelm::testing::TestServerLogin> facts = quelm::testing::testServerLogin();
    if (!facts) {
        return std::nullopt;
    }
    Database login(QStringLiteral("test server"));
    login.SetParam(QStringLiteral("DBTYPE"), QStringLiteral("MYSQL"));
    login.SetParam(QStringLiteral("Socket"), facts->socket);
    login.SetParam(QStringLiteral("User"), facts->user);
    login.SetParam(QStringLiteral("PasswordFile"), facts->passwordFile);
    return login;
}

// Falls back to a Database with no parameters when no login is found. useServer skips the test
// before that can happen, and the destructor reaches this only when onServer is true.
Database serverLogin() {
    return readServerLogin().value_or(Database(QStringLiteral("test server")));
}

}  // namespace

// Gives each instantiated test a readable suffix, Folder or Server, in place of the parameter's
// index.
std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Server ? "Server" : "Folder";
}

// Runs the action and returns the code of any EngineError it throws; any other exception passes
// through to the caller.
std::optional<EngineErrorCode> failureCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EngineError& error) {
        return error.code();
    }
    return std::nullopt;
}

void DataFolderTest::SetUp() {
    TempFolderTest::SetUp();
    // mkpath also succeeds when the folder already exists, so a repeated SetUp does not fail here.
    ASSERT_TRUE(QDir().mkpath(folder()));
    // wantsServer is virtual, so OnBothBackends switches the server on for each parameter.
    // useServer may skip the test, which is why a derived SetUp must check IsSkipped afterwards.
    if (wantsServer()) {
        useServer();
    }
}

// A failed drop is reported with ADD_FAILURE instead of being rethrown, because an exception must
// not leave a destructor.
DataFolderTest::~DataFolderTest() {
    if (onServer()) {
        try {
            serverConnection(serverLogin(), QString())
                .execute(QStringLiteral("DROP DATABASE IF EXISTS ") +
                         quoteIdentifier(serverDatabase_));
        } catch (const EngineError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

void DataFolderTest::useServer() {
    if (!readServerLogin()) {
        GTEST_SKIP() << "No test server: " << kServerLoginFile.toStdString()
                     << " is absent (ctest starts the server when mariadbd is installed).";
    }
    // The process id and the counter keep database names apart within a run; for example, the
    // third server test in process 4242 gets quelm_t4242_3.
    static int created = 0;
    const QString name =
        QStringLiteral("quelm_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++created);
    // The database is created through a login with no database chosen, before the session's object
    // points at it.
    serverConnection(serverLogin(), QString())
        .execute(QStringLiteral("CREATE DATABASE ") + quoteIdentifier(name));
    // serverDatabase_ is set only after the create succeeded, so a throwing create leaves onServer
    // false and the destructor drops nothing.
    serverDatabase_ = name;
    const Database login = serverLogin();
    Database& database = session.AddDatabase(kServer);
    // Copies the login into the session's own object kServer and adds the new database's name, so
    // tables the session opens by name land in that database.
    for (const char* param : {"DBTYPE", "Socket", "User", "PasswordFile"}) {
        database.SetParam(QLatin1String(param), login.Param(QLatin1String(param)));
    }
    database.SetParam(QStringLiteral("Database"), name);
}

QString DataFolderTest::databaseAddress() const {
    if (!onServer()) {
        return folder();
    }
    const Database& database = *session.FindDatabase(kServer);
    QStringList params;
    // Builds the text that addDatabaseOfAddress parses back: "server:" followed by key=value pairs
    // joined by semicolons.
    for (const char* param : {"Socket", "User", "PasswordFile", "Database"}) {
        params.append(QLatin1String(param) + QLatin1Char('=') +
                      database.Param(QLatin1String(param)));
    }
    return serverAddressPrefix() + params.join(QLatin1Char(';'));
}

QString DataFolderTest::tableNameIn(const QString& databaseName, const QString& name) const {
    if (session.serverDatabase(databaseName) == nullptr) {
        return name;
    }
    // The physical name the table has on a server (as data copy names it).
    QString physical = name.toLower();
    // Lower-casing comes first so that ".DB" in any case is found; for example, "Abscodes.DB"
    // becomes "abscodes". Only the first ".db" is removed, wherever it stands.
    if (const qsizetype at = physical.indexOf(QLatin1String(".db")); at >= 0) {
        physical.remove(at, 3);
    }
    return physical;
}

EngineConnection DataFolderTest::connectionTo(const QString& fileName,
                                              EngineConnection::Mode mode) const {
    if (onServer()) {
        // On a server, the file name without its suffix is passed on, so "dlyrates.db" gives
        // "dlyrates".
        return serverConnection(*session.FindDatabase(kServer), QFileInfo(fileName).baseName());
    }
    return EngineConnection(QDir(folder()).filePath(fileName), mode);
}

QString DataFolderTest::makeTable(const QString& name, const TableDefinition& definition,
                                  const QList<QVariantList>& rows, const QString& database) {
    // An empty database argument means the test's own database, whether folder or server.
    const QString databaseName = database.isEmpty() ? this->database() : database;
    const QString file =
        createTable(session, databaseName, tableNameIn(databaseName, name), definition);
    // The SQL name is taken from locating the table just created, so the inserts use the name the
    // session itself resolves.
    const QString sqlName =
        session.locateTable(databaseName, tableNameIn(databaseName, name)).sqlName;
    const QString table = quoteIdentifier(sqlName);
    const Database* server = session.serverDatabase(databaseName);
    EngineConnection connection = server != nullptr
                                      ? serverConnection(*server, sqlName)
                                      : EngineConnection(file, EngineConnection::Mode::ReadWrite);
    QStringList columns;
    for (const FieldDefinition& field : definition.fields) {
        columns.append(quoteIdentifier(field.name));
    }
    // Each row binds its values through ? marks to the first row.size() fields in definition
    // order, so a shorter row leaves the later fields unset.
    for (const QVariantList& row : rows) {
        QStringList marks;
        for (qsizetype i = 0; i < row.size(); ++i) {
            marks.append(QStringLiteral("?"));
        }
        connection.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                               columns.mid(0, row.size()).join(QStringLiteral(", ")) +
                               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                               QLatin1Char(')'),
                           row);
    }
    return file;
}

void DataFolderTest::makeYearTable() {
    makeTable(QStringLiteral("sysyear"),
              {{{QStringLiteral("Year"), FieldType::Integer},
                {QStringLiteral("StartDate"), FieldType::Date}},
               {QStringLiteral("Year")},
               {}},
              {{2023, QStringLiteral("2023-01-01")}, {2024, QStringLiteral("2024-01-01")}});
}

void DataFolderTest::makeKeyTable(const QStringList& names) {
    QList<QVariantList> rows;
    for (const QString& name : names) {
        rows.append({name, 0, 1});
    }
    makeTable(QStringLiteral("dbinc"),
              {{{QStringLiteral("Name"), FieldType::String},
                {QStringLiteral("Field"), FieldType::Integer},
                {QStringLiteral("NextVal"), FieldType::Integer}},
               {QStringLiteral("Name")},
               {}},
              rows);
}

void DataFolderTest::execute(const QString& fileName, const QString& sql,
                             const QVariantList& values) {
    connectionTo(fileName, EngineConnection::Mode::ReadWrite).execute(sql, values);
}

QList<QVariantList> DataFolderTest::select(const QString& fileName, const QString& sql) {
    const EngineConnection connection = connectionTo(fileName, EngineConnection::Mode::ReadOnly);
    EngineStatement statement(connection, sql);
    QList<QVariantList> rows;
    while (statement.step()) {
        QVariantList row;
        for (int column = 0; column < statement.columnCount(); ++column) {
            row.append(statement.value(column));
        }
        rows.append(row);
    }
    return rows;
}

void DataFolderTest::killServerConnections() {
    ASSERT_TRUE(onServer());
    EngineConnection admin = serverConnection(*session.FindDatabase(kServer), QString());
    QList<qint64> ids;
    {
        // The inner scope ends the listing statement before the KILL commands run on the same
        // connection. DB = DATABASE() keeps the list to the test's database, and ID <>
        // CONNECTION_ID() spares the admin connection itself.
        EngineStatement list(admin,
                             QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST "
                                            "WHERE DB = DATABASE() AND ID <> CONNECTION_ID()"));
        while (list.step()) {
            ids.append(list.value(0).toLongLong());
        }
    }
    // Fails the test when no other connection was found, since then there was nothing to end.
    ASSERT_FALSE(ids.isEmpty());
    for (const qint64 id : ids) {
        admin.execute(QStringLiteral("KILL CONNECTION %1").arg(id));
    }
}

HeldTable::HeldTable(const QString& folder, const QString& table, const QString& mode,
                     const QString& key) {
    // The key is passed only when given, as a fourth argument after folder, table and mode.
    QStringList arguments{folder, table, mode};
    if (!key.isEmpty()) {
        arguments.append(key);
    }
    process_.start(quelm::testing::builtProgram(QStringLiteral("db_lock_helper")), arguments);
    process_.waitForStarted(kProcessWaitMilliseconds);
    // ready_ turns true only when the helper prints "ready". If the helper fails first,
    // waitForLine returns false once the process ends or a minute passes with no output.
    ready_ = waitForLine("ready");
}

HeldTable::~HeldTable() {
    // Closing the helper's input ends its read loop, so it exits by itself and lets go of its
    // table; it is killed only if it has not ended within the wait.
    if (process_.state() != QProcess::NotRunning) {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kProcessWaitMilliseconds)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

QString HeldTable::errorText() {
    // Waits for the helper to end first, so everything it wrote to standard error is available to
    // read.
    process_.waitForFinished(kProcessWaitMilliseconds);
    return QString::fromLocal8Bit(process_.readAllStandardError());
}

// Reads whole lines only, skipping any other output, until one equals the wanted line after
// trimming. A partial line stays buffered until its end arrives.
bool HeldTable::waitForLine(const QByteArray& line) {
    while (true) {
        while (process_.canReadLine()) {
            if (process_.readLine().trimmed() == line) {
                return true;
            }
        }
        if (process_.state() == QProcess::NotRunning ||
            !process_.waitForReadyRead(kProcessWaitMilliseconds)) {
            return false;
        }
    }
}

bool HeldTable::release() {
    process_.write("release\n");
    return waitForLine("released");
}

void HeldTable::kill() {
    // Unlike the destructor, gives the helper no chance to end by itself on a closed input.
    process_.kill();
    process_.waitForFinished(kProcessWaitMilliseconds);
}

}  // namespace quelm::db::testing
