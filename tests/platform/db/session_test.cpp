/*
 * Tests Session: database objects and parameters found without regard to case, and the folder
 * checked on connect. It also covers how a table name becomes a file path and an SQL name, lookup
 * of a file named in other letters, GetTableNames with patterns, and table passwords on both
 * backends.
 */
#include "platform/db/engine_error.h"
#include "platform/db/table.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::db {
namespace {

// Database objects and how their tables are found: folder things.
using SessionTest = testing::DataFolderTest;

// SetParam with another case overwrites the same key, and a parameter that was never set reads as
// an empty QString. A name that differs only in case counts as a duplicate, and removal accepts
// any case.
TEST_F(SessionTest, DatabaseObjectsAndParametersAreFoundWithoutRegardToCase) {
    Database& database = session.AddDatabase(QStringLiteral("AppData"));
    database.SetParam(QStringLiteral("PATH"), folder());
    database.SetParam(QStringLiteral("DBOwner"), QStringLiteral("dbo."));
    EXPECT_EQ(session.FindDatabase(QStringLiteral("appdata")), &database);
    EXPECT_EQ(session.FindDatabase(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(database.Param(QStringLiteral("path")), folder());
    EXPECT_EQ(database.Param(QStringLiteral("DBTYPE")), QString());
    database.SetParam(QStringLiteral("dbowner"), QStringLiteral("sales."));
    EXPECT_EQ(database.Param(QStringLiteral("DBOwner")), QStringLiteral("sales."));
    EXPECT_THROW(session.AddDatabase(QStringLiteral("APPDATA")), EngineError);
    session.RemoveDatabase(QStringLiteral("APPDATA"));
    EXPECT_EQ(session.FindDatabase(QStringLiteral("AppData")), nullptr);
}

// A PATH that does not exist makes Open throw and leaves the database unconnected.
TEST_F(SessionTest, ConnectingADatabaseChecksItsFolder) {
    Database& database = session.AddDatabase(QStringLiteral("AppData"));
    database.SetParam(QStringLiteral("PATH"), path(QStringLiteral("missing")));
    EXPECT_THROW(database.Open(), EngineError);
    EXPECT_FALSE(database.Connected());
    database.SetParam(QStringLiteral("PATH"), folder());
    database.Open();
    EXPECT_TRUE(database.Connected());
    database.Close();
    EXPECT_FALSE(database.Connected());
}

// How a table name becomes a file and an SQL table, in a folder, a standard database object and
// the two server kinds.
TEST_F(SessionTest, TableNamesMapToFilesAndSqlTables) {
    // Every object here points PATH at the same folder, so each case must give a file in it. ".db"
    // is added when missing and dropped for the SQL name. Spaces and a "dbo." prefix are kept, and
    // a lower-case DBTYPE maps like the standard object.
    session.AddDatabase(QStringLiteral("Standard")).SetParam(QStringLiteral("PATH"), folder());
    for (const char* kind : {"MYSQL", "MSSQL"}) {
        Database& server = session.AddDatabase(QLatin1String(kind));
        server.SetParam(QStringLiteral("PATH"), folder());
        server.SetParam(QStringLiteral("DBTYPE"), QLatin1String(kind));
    }
    Database& unknown = session.AddDatabase(QStringLiteral("Unknown"));
    unknown.SetParam(QStringLiteral("PATH"), folder());
    unknown.SetParam(QStringLiteral("DBTYPE"), QStringLiteral("mysql"));
    const struct {
        const char* database;
        const char* table;
        const char* file;
        const char* sqlName;
    } cases[] = {
        {"Standard", "emdetail", "emdetail.db", "emdetail"},
        {"Standard", "sysyear.db", "sysyear.db", "sysyear"},
        {"Standard", "Group Det.db", "Group Det.db", "Group Det"},
        {"Unknown", "emdetail", "emdetail.db", "emdetail"},
        {"MYSQL", "groupdet", "groupdet.db", "groupdet"},
        {"MSSQL", "dbo.groupdet", "dbo.groupdet.db", "dbo.groupdet"},
        {"", "emdetail", "emdetail.db", "emdetail"},  // the database name is the folder
    };
    for (const auto& c : cases) {
        // An empty database name passes the folder path itself as the database.
        const QString database = *c.database ? QLatin1String(c.database) : folder();
        const TableLocation location = session.locateTable(database, QLatin1String(c.table));
        EXPECT_EQ(location.filePath, QDir(folder()).absoluteFilePath(QLatin1String(c.file)))
            << c.database << " " << c.table;
        EXPECT_EQ(location.sqlName, QLatin1String(c.sqlName)) << c.database << " " << c.table;
    }
}

// The file exists only as EMDETAIL.DB, so opening "emdetail" shows that the lookup ignores letter
// case.
TEST_F(SessionTest, AFileNamedInOtherLettersIsStillFound) {
    makeTable(QStringLiteral("EMDETAIL.DB"),
              {{{QStringLiteral("EmployeeRef"), FieldType::Integer}}, {}, {}}, {{1}});
    TTable table(session);
    table.SetDatabaseName(folder());
    table.SetTableName(QStringLiteral("emdetail"));
    table.Open();
    EXPECT_EQ(table.RecordCount(), 1);
}

// The tables of a database, and their passwords, on each backend.
using SessionBackendTest = testing::BackendTest;

// Neither notes.txt nor the lock file of the open sysyear is listed. A folder lists names as they
// are on disk; a server lists lower-case names without ".db". "s*.db" keeps only sysyear, which is
// expected.mid(1), and a missing folder gives an empty list rather than an error.
TEST_P(SessionBackendTest, TableNamesListsTheTablesOfAPattern) {
    makeTable(QStringLiteral("sysyear"), {{{QStringLiteral("Year"), FieldType::Integer}}, {}, {}});
    makeTable(QStringLiteral("Abscodes.DB"),
              {{{QStringLiteral("CodeNo"), FieldType::Integer}}, {}, {}});
    writeFile(QStringLiteral("data/notes.txt"), "x");
    TTable open(session);
    open.SetDatabaseName(database());
    open.SetTableName(QStringLiteral("sysyear"));
    open.Open();  // neither its lock file nor the server's lock table is a table
    // A server's tables have no ".db"; their names are lower case (makeTable).
    const QStringList expected =
        onServer() ? QStringList{QStringLiteral("abscodes"), QStringLiteral("sysyear")}
                   : QStringList{QStringLiteral("Abscodes.DB"), QStringLiteral("sysyear.db")};
    EXPECT_EQ(session.GetTableNames(database(), QStringLiteral("*.db")), expected);
    EXPECT_EQ(session.GetTableNames(database(), QStringLiteral("s*.db")), expected.mid(1));
    EXPECT_TRUE(
        session.GetTableNames(path(QStringLiteral("missing")), QStringLiteral("*.db")).isEmpty());
}

// A wrong password in the session gives PasswordRequired. The right one opens both rows, and
// removing it makes Open fail again. The check below wants exactly one server row, with a
// non-empty salt and hash, neither holding the password.
TEST_P(SessionBackendTest, AProtectedTableOpensOnlyWithItsPasswordInTheSession) {
    const QString file =
        makeTable(QStringLiteral("abscodes"),
                  {{{QStringLiteral("CodeNo"), FieldType::Integer}}, {}, {}}, {{1}, {16}});
    protectTable(session, database(), QStringLiteral("abscodes"), QStringLiteral("s3cret!"),
                 quelm::testing::kTestHashIterations);
    TTable table(session);
    table.SetDatabaseName(database());
    table.SetTableName(QStringLiteral("abscodes"));
    session.AddPassword(QStringLiteral("other"));
    EXPECT_EQ(testing::failureCodeOf([&] { table.Open(); }), EngineErrorCode::PasswordRequired);
    session.AddPassword(QStringLiteral("s3cret!"));
    table.Open();
    EXPECT_EQ(table.RecordCount(), 2);
    table.Close();
    session.RemovePassword(QStringLiteral("s3cret!"));
    EXPECT_THROW(table.Open(), EngineError);
    // A salted hash is kept, never the password: in the table's file, or in the server's row.
    if (!onServer()) {
        EXPECT_FALSE(readFile(file).contains("s3cret!"));
        return;
    }
    const QList<QVariantList> kept = select(
        QStringLiteral("abscodes"), QStringLiteral("SELECT salt, hash FROM quelm_table_password"));
    ASSERT_EQ(kept.size(), 1);
    for (const QVariant& value : kept.at(0)) {
        EXPECT_FALSE(value.toString().isEmpty());
        EXPECT_FALSE(value.toString().contains(QStringLiteral("s3cret!")));
    }
}

// Instantiates the SessionBackendTest cases on both backends.
QUELM_ON_BOTH_BACKENDS(SessionBackendTest);

}  // namespace
}  // namespace quelm::db
