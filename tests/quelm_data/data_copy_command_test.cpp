/*
 * Runs the quelm-payroll `data copy` command as a separate program and checks its exit code, its
 * JSON on standard output, its messages on standard error and the tables it leaves behind. SetUp
 * fills the fixture's data folder with three tables. Tests copy between folders, and to and from a
 * server database reached through the alias QSRV in QUELMDB.INI, and check that a refusal exits
 * with 2 and leaves the target as it was. Tests that need a server first call useAlias or
 * testServerLogin and skip without one. server(), serverTables and serverTable rely on server_, so
 * they are only valid after useAlias has returned true.
 */
#include "platform/db/database_aliases.h"
#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "platform/db/table.h"
#include "platform/db/table_definition.h"
#include "tests/platform/db/data_folder_fixture.h"
#include "tests/support/fixture_files.h"
#include "tests/support/program_run.h"
#include "tests/support/test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace quelm::db {
namespace {

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;
using testing::failureCodeOf;

// quelm-payroll data copy, run as a script would run it, on a folder with a key table, a table
// of every field type with NULLs and an index, and a table whose name has a space.
class DataCopyCommandTest : public testing::DataFolderTest {
protected:
    // The base SetUp runs first so the fixture's folder exists before any table is made in it.
    void SetUp() override {
        DataFolderTest::SetUp();
        // The tests later find the key table as dbinc.db, with one row per name given here: two
        // rows, each with NextVal 1, read back ordered by Name.
        makeKeyTable({QStringLiteral("CLOCKS"), QStringLiteral("EMDETAIL")});
        // The definition is {fields, primary key, indexes}: a key over (EmployeeRef, Day) and an
        // index ByCode over (Code, Day). The three rows cover a text with a non-ASCII letter, a
        // comma and double quotes; NULLs in Code, Paid and Stamp; an empty text beside a NULL one;
        // and reals such as 0.1 and -1/3 with no exact binary form, so round trips compare exact
        // values. Only the second row has Paid = 0, which one test deletes.
        makeTable(QStringLiteral("dlyrates"),
                  {{{QStringLiteral("EmployeeRef"), FieldType::Integer},
                    {QStringLiteral("Day"), FieldType::Date},
                    {QStringLiteral("Hours"), FieldType::Float},
                    {QStringLiteral("Code"), FieldType::String},
                    {QStringLiteral("Paid"), FieldType::Boolean},
                    {QStringLiteral("Stamp"), FieldType::DateTime}},
                   {QStringLiteral("EmployeeRef"), QStringLiteral("Day")},
                   {{QStringLiteral("ByCode"), {QStringLiteral("Code"), QStringLiteral("Day")}}}},
                  {{7, QStringLiteral("2024-04-03"), 7.25, QStringLiteral("Bäcker, \"day\""), 1,
                    QStringLiteral("2024-04-03 17:30:00")},
                   {7, QStringLiteral("2024-04-04"), 0.1, QVariant(), 0, QVariant()},
                   {9, QStringLiteral("2024-04-03"), -1.0 / 3.0, QStringLiteral(""), QVariant(),
                    QStringLiteral("2024-04-03 08:00:00")}});
        // A name with a blank, one field, no key and no index, so the duplicate rows {1} and {1}
        // are allowed. On the server this table arrives as groupdet.
        makeTable(QStringLiteral("Group Det.db"),
                  {{{QStringLiteral("GroupNo"), FieldType::Integer}}, {}, {}}, {{1}, {1}, {2}});
    }

    // From and to may each be a folder path or an alias name. The extra words, such as --json or
    // --replace, go after --to.
    ProgramRun copy(const QString& from, const QString& to, const QStringList& extra = {}) {
        return runQuelmPayroll(QStringList{QStringLiteral("data"), QStringLiteral("copy"),
                                           QStringLiteral("--from"), from, QStringLiteral("--to"),
                                           to} +
                               extra);
    }

    // A database of the test server as the alias QSRV (and `more` sections); false without a
    // test server.
    bool useAlias(const QByteArray& more = {}) {
        // The login is kept in login_ so a test can derive a second login from it, as the
        // same-data test does with another socket path.
        login_ = quelm::testing::testServerLogin();
        if (!login_) {
            return false;
        }
        // server_ holds the test server database for the rest of the test, and its name goes into
        // the alias section.
        server_.emplace(*login_);
        // This rewrites the whole INI, so the QSRV section plus `more` are the only aliases the
        // command sees.
        writeFile(
            QStringLiteral("windows/QUELMDB.INI"),
            quelm::testing::aliasSection(QStringLiteral("QSRV"), *login_, server_->name()) + more);
        // The alias is written even when the database is not ready, but the caller then gets false
        // and skips.
        return server_->ready();
    }
    // Dereferences server_ without a check, so it is only valid after useAlias returned true.
    const quelm::testing::TestServerDatabase& server() const { return *server_; }
    // Every table of the test's server database, the engine's own and those filled aside
    // included, but for the lock table that any open makes.
    QStringList serverTables() {
        // A Session of its own, so the alias lookup does not share state with the fixture's
        // session.
        Session reader;
        addDatabaseAliases(reader);
        // The empty string is passed as serverConnection's second argument; the connection goes
        // straight to QSRV's database, not through a table open.
        const EngineConnection connection =
            serverConnection(*reader.serverDatabase(QStringLiteral("QSRV")), QString());
        // DATABASE() limits the list to the test's database. ORDER BY 1 sorts by the single
        // column, so two lists compare the same whatever order the server keeps. An empty list
        // means the target got no table at all.
        EngineStatement tables(connection,
                               QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                              "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME "
                                              "<> 'quelm_open_locks' ORDER BY 1"));
        QStringList names;
        while (tables.step()) {
            names.append(tables.value(0).toString());
        }
        return names;
    }
    // Qualifies a table with the database name for raw SQL passed to server_->run, which has no
    // default database of its own.
    QString serverTable(const QString& table) const {
        return server_->name() + QLatin1Char('.') + table;
    }

    // The records of a table of a database as a read-only open finds them.
    static int recordsOf(Session& reader, const QString& database, const QString& table) {
        // Open goes through the reader's aliases, so `database` may be a folder path or an alias.
        // When the open fails, the snapshot tests catch that through failureCodeOf.
        TTable open(reader);
        open.SetDatabaseName(database);
        open.SetTableName(table);
        open.SetReadOnly(true);
        open.Open();
        return open.RecordCount();
    }

    // Both stay empty until useAlias finds a test server, so tests without one never touch a
    // server.
    std::optional<quelm::testing::TestServerLogin> login_;
    std::optional<quelm::testing::TestServerDatabase> server_;

    // Every row of a table file, in a fixed order.
    QList<QVariantList> rowsOf(const QString& file, const QString& table) {
        // Ordering by the first two columns gives a fixed order. For dlyrates these are the
        // primary key (EmployeeRef, Day), so every row has a unique place. The quotes let the
        // table name hold dots or blanks.
        return select(file, QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1, 2").arg(table));
    }
};

// A folder is copied to a new folder and then copied back over the original with --replace. The
// test checks the JSON, the progress line, the rows and the index.
TEST_F(DataCopyCommandTest, AFolderCopiedAndCopiedBackHoldsTheSameTables) {
    // The copied folder does not exist yet; the command makes it.
    const QString copied = path(QStringLiteral("copied"));
    ProgramRun result = copy(folder(), copied, {QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray tables = QJsonDocument::fromJson(result.out.toUtf8())
                                  .object()
                                  .value(QStringLiteral("tables"))
                                  .toArray();
    // The tables are listed as dbinc, dlyrates, Group Det, so index 1 is dlyrates.db.
    ASSERT_EQ(tables.size(), 3);
    EXPECT_EQ(tables.at(1).toObject().value(QStringLiteral("from")), QStringLiteral("dlyrates.db"));
    EXPECT_EQ(tables.at(1).toObject().value(QStringLiteral("rows")), 3);
    // The progress line counts the rows written against the rows in the source.
    EXPECT_TRUE(result.err.contains(QLatin1String("dlyrates.db: 3 of 3 rows")))
        << result.err.toStdString();
    // chopped(3) strips ".db", turning "dlyrates.db" into the table name "dlyrates".
    for (const char* file : {"dbinc.db", "dlyrates.db"}) {
        const QString name = QString::fromLatin1(file).chopped(3);
        EXPECT_EQ(rowsOf(QDir(copied).filePath(QLatin1String(file)), name),
                  rowsOf(QLatin1String(file), name))
            << file;
    }
    // The index came along: the copy browses in its order.
    TTable rates(session);
    rates.SetDatabaseName(copied);
    rates.SetTableName(QStringLiteral("dlyrates"));
    rates.SetIndexName(QStringLiteral("ByCode"));
    rates.Open();
    EXPECT_TRUE(rates.FieldByName(QStringLiteral("Code")).IsNull());
    rates.Close();

    // Back over the original, whose rows --replace drops first: the checksums agree.
    execute(QStringLiteral("dlyrates.db"), QStringLiteral("DELETE FROM dlyrates WHERE Paid = 0"));
    // --replace lets the copy write over tables that already hold rows. The original then holds
    // the copy's three rows again, which the check at the end counts.
    result = copy(copied, folder(), {QStringLiteral("--replace"), QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray back = QJsonDocument::fromJson(result.out.toUtf8())
                                .object()
                                .value(QStringLiteral("tables"))
                                .toArray();
    // Each table's checksum after the copy back must equal its checksum after the first copy,
    // pairing tables by their place in the list.
    for (qsizetype i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(back.at(i).toObject().value(QStringLiteral("checksum")),
                  tables.at(i).toObject().value(QStringLiteral("checksum")));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("dlyrates.db"), QStringLiteral("dlyrates")).size(), 3);
}

// Copying a second time into a target that was already filled must fail with exit code 2 and leave
// the target's rows alone.
TEST_F(DataCopyCommandTest, ATargetThatHoldsRowsIsRefusedWithoutReplace) {
    const QString copied = path(QStringLiteral("copied"));
    ASSERT_EQ(copy(folder(), copied).exitCode, 0);
    // Changes the source so a second copy that did run would show up as NextVal 50 in the target.
    execute(QStringLiteral("dbinc.db"), QStringLiteral("UPDATE dbinc SET NextVal = 50"));
    const ProgramRun result = copy(folder(), copied);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("error: The table dbinc.db of %1 already "
                                                     "holds rows; nothing was copied.")
                                          .arg(copied)))
        << result.err.toStdString();
    // Both rows still hold 1, so the refused copy wrote nothing.
    EXPECT_EQ(select(QDir(copied).filePath(QStringLiteral("dbinc.db")),
                     QStringLiteral("SELECT NextVal FROM dbinc ORDER BY Name")),
              (QList<QVariantList>{{1}, {1}}));
}

// A target dbinc with a single text field and no key has another shape than the source's dbinc.
// --replace must refuse to drop it rather than write the source's table over it.
TEST_F(DataCopyCommandTest, ReplaceKeepsATableOfAnotherShape) {
    const QString other = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    makeTable(QStringLiteral("dbinc"), {{{QStringLiteral("Name"), FieldType::String}}, {}, {}},
              {{QStringLiteral("KEEP")}}, other);
    const ProgramRun result = copy(folder(), other, {QStringLiteral("--replace")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QLatin1String("has other fields or another primary key")))
        << result.err.toStdString();
    // The target's own row KEEP survives the refusal.
    EXPECT_EQ(select(QDir(other).filePath(QStringLiteral("dbinc.db")),
                     QStringLiteral("SELECT Name FROM dbinc")),
              (QList<QVariantList>{{QStringLiteral("KEEP")}}));
}

// Folder to server and back: the same tables, and nothing of them written as files on the way.
TEST_F(DataCopyCommandTest, AFolderCopiedToAServerAndBackHoldsTheSameTables) {
    // The login is fetched without useAlias, so this test holds its own TestServerDatabase in a
    // local.
    const auto login = quelm::testing::testServerLogin();
    if (!login) {
        GTEST_SKIP() << "no test server";
    }
    const quelm::testing::TestServerDatabase server(*login);
    ASSERT_TRUE(server.ready());
    writeFile(QStringLiteral("windows/QUELMDB.INI"),
              quelm::testing::aliasSection(QStringLiteral("QSRV"), *login, server.name()));
    ProgramRun result = copy(folder(), QStringLiteral("QSRV"), {QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray there = QJsonDocument::fromJson(result.out.toUtf8())
                                 .object()
                                 .value(QStringLiteral("tables"))
                                 .toArray();
    ASSERT_EQ(there.size(), 3);
    // "Group Det.db" arrives on the server as groupdet: lower case, with no blank and no
    // extension.
    EXPECT_EQ(there.at(2).toObject().value(QStringLiteral("to")), QStringLiteral("groupdet"));
    // No .db file appears at the fixture's root, so the copy to the server wrote no local files.
    EXPECT_TRUE(QDir(root()).entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty());
    // Into a server database that holds them already: refused, then replaced.
    EXPECT_EQ(copy(folder(), QStringLiteral("QSRV")).exitCode, 2);
    EXPECT_EQ(copy(folder(), QStringLiteral("QSRV"), {QStringLiteral("--replace")}).exitCode, 0);

    const QString back = path(QStringLiteral("back"));
    // Back to a new folder, so the server's tables are read and written as files again.
    result = copy(QStringLiteral("QSRV"), back, {QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray returned = QJsonDocument::fromJson(result.out.toUtf8())
                                    .object()
                                    .value(QStringLiteral("tables"))
                                    .toArray();
    ASSERT_EQ(returned.size(), 3);
    // Matching checksums on both legs show that no value changed on the server.
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(returned.at(i).toObject().value(QStringLiteral("checksum")),
                  there.at(i).toObject().value(QStringLiteral("checksum")));
    }
    // The file names come back as the table name plus ".db".
    for (const char* table : {"dbinc", "dlyrates"}) {
        const QString file = QLatin1String(table) + QStringLiteral(".db");
        EXPECT_EQ(rowsOf(QDir(back).filePath(file), QLatin1String(table)),
                  rowsOf(file, QLatin1String(table)))
            << table;
    }
}

// Each command line below is wrong in its own way and must end with exit code 2 and the given
// words on standard error.
TEST_F(DataCopyCommandTest, AWrongCommandLineStops) {
    // FOLDER and MISSING are placeholders, replaced below by the fixture's folder and by a path
    // that does not exist.
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--from"), QStringLiteral("FOLDER")}, "data copy needs --from and --to"},
        {{QStringLiteral("--from"), QStringLiteral("MISSING"), QStringLiteral("--to"),
          QStringLiteral("FOLDER")},
         "does not exist"},
        {{QStringLiteral("--from"), QStringLiteral("FOLDER"), QStringLiteral("--to"),
          QStringLiteral("FOLDER")},
         "are the same data"},
    };
    for (const auto& c : cases) {
        QStringList arguments{QStringLiteral("data"), QStringLiteral("copy")};
        for (const QString& word : c.arguments) {
            // Words other than the two placeholders are passed through unchanged, so option names
            // stay as written.
            arguments.append(word == QLatin1String("FOLDER")    ? folder()
                             : word == QLatin1String("MISSING") ? path(QStringLiteral("missing"))
                                                                : word);
        }
        const ProgramRun result = runQuelmPayroll(arguments);
        EXPECT_EQ(result.exitCode, 2) << c.says;
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
    }
}

// A --to that is no alias (a mistyped one, say) is a new folder, and the copy says so; an empty
// source copies nothing, says so, and makes no folder.
TEST_F(DataCopyCommandTest, ANewFolderIsSaidAndAnEmptySourceRefused) {
    // A QSRV alias with a socket that does not exist. The INI holds aliases, but none named QSRVV.
    writeFile(QStringLiteral("windows/QUELMDB.INI"),
              "[QSRV]\nDBTYPE=MYSQL\nSocket=/nowhere\nDatabase=q\nUser=q\n");
    // A path ending in QSRVV is not an alias, so it is taken as a folder to make. The copy
    // succeeds and says so first on standard error.
    const QString mistyped = path(QStringLiteral("QSRVV"));
    ProgramRun result = copy(folder(), mistyped);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.startsWith(
        QStringLiteral("'%1' is no alias of QUELMDB.INI; the copy makes the data folder %1")
            .arg(mistyped)))
        << result.err.toStdString();

    // An existing but empty source folder is refused with 2. The target path "nothing" must then
    // still not exist.
    const QString empty = path(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    result = copy(empty, path(QStringLiteral("nothing")));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QLatin1String("holds no tables; nothing was copied")))
        << result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nothing"))));
}

// The same data under a second name: a link to the folder, or a second alias of the database
// that reaches the server by another path. Copying onto it would drop the rows it copies.
TEST_F(DataCopyCommandTest, TheSameDataUnderAnotherNameIsRefused) {
    const QString link = path(QStringLiteral("link"));
    // A symbolic link gives the same folder a second path.
    ASSERT_TRUE(QFile::link(folder(), link));
    // If this copy ran, --replace would drop the very rows it reads. The refusal names both paths,
    // and the source keeps its three rows.
    ProgramRun result = copy(folder(), link, {QStringLiteral("--replace")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(
        result.err.contains(QStringLiteral("%1 and %2 are the same data").arg(folder(), link)))
        << result.err.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("dlyrates.db"), QStringLiteral("dlyrates")).size(), 3);

    // useAlias rewrites the INI. The lines after it rewrite it again with two aliases.
    if (!useAlias()) {
        GTEST_SKIP() << "no test server: only the folder was tried";
    }
    quelm::testing::TestServerLogin other = *login_;
    // Prefixing "/." makes another string that names the same socket file, so QSRV2 reaches the
    // same database by a second path.
    other.socket = QStringLiteral("/.") + other.socket;
    writeFile(QStringLiteral("windows/QUELMDB.INI"),
              quelm::testing::aliasSection(QStringLiteral("QSRV"), *login_, server().name()) +
                  quelm::testing::aliasSection(QStringLiteral("QSRV2"), other, server().name()));
    // QSRV is filled first, so dropping it by mistake would show as lost rows.
    ASSERT_EQ(copy(folder(), QStringLiteral("QSRV")).exitCode, 0);
    result = copy(QStringLiteral("QSRV"), QStringLiteral("QSRV2"), {QStringLiteral("--replace")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QLatin1String("QSRV and QSRV2 are the same data")))
        << result.err.toStdString();
    Session reader;
    addDatabaseAliases(reader);
    // The database still holds three dlyrates rows after the refused copy.
    EXPECT_EQ(recordsOf(reader, QStringLiteral("QSRV"), QStringLiteral("dlyrates")), 3);
}

// Two tables of the folder that the server would keep under one name: the second would replace
// the first. Nothing is written.
TEST_F(DataCopyCommandTest, TablesThatWouldShareAServerTableAreRefused) {
    if (!useAlias()) {
        GTEST_SKIP() << "no test server";
    }
    // Each pair maps to one server table name. Two pairs differ only by an extra ".db" or by a
    // blank and letter case, and the third only by case.
    const struct {
        const char* first;
        const char* second;
        bool onlyCase;  // the second made as a copy of the first's file
    } cases[] = {
        {"emdetail.db", "emdetail.db.db", false},
        {"Group Det.db", "groupdet.db", false},
        {"EMDETAIL.db", "emdetail.db", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // Each case gets its own source folder, named after its second table.
        const QString source = path(QString::fromLatin1(c.second));
        ASSERT_TRUE(QDir().mkpath(source));
        for (const char* name : {c.first, c.second}) {
            // For the case-only pair, the second file is a byte copy of the first's file rather
            // than a table made by makeTable.
            if (name == c.second && c.onlyCase) {
                ASSERT_TRUE(QFile::copy(QDir(source).filePath(QLatin1String(c.first)),
                                        QDir(source).filePath(QLatin1String(name))));
                continue;
            }
            makeTable(QString::fromLatin1(name),
                      {{{QStringLiteral("EmployeeRef"), FieldType::Integer}}, {}, {}}, {{1}, {2}},
                      source);
        }
        const ProgramRun result =
            copy(source, QStringLiteral("QSRV"), {QStringLiteral("--replace")});
        EXPECT_EQ(result.exitCode, 2);
        // The refusal names both colliding source files.
        for (const char* name : {c.first, c.second}) {
            EXPECT_TRUE(result.err.contains(QLatin1String(name))) << result.err.toStdString();
        }
        EXPECT_TRUE(result.err.contains(QLatin1String("nothing was copied")));
    }
    // After every refusal QSRV still holds no tables. Copying it back therefore reports "QSRV
    // holds no tables", which shows no case wrote anything.
    const ProgramRun back = copy(QStringLiteral("QSRV"), path(QStringLiteral("back")));
    EXPECT_EQ(back.exitCode, 2);
    EXPECT_TRUE(back.err.contains(QLatin1String("QSRV holds no tables"))) << back.err.toStdString();
}

// A target table with the fields and key of the source but not its indexes (as a copy killed
// before its indexes leaves it) would give reads on that index nothing.
TEST_F(DataCopyCommandTest, ATargetTableWithOtherIndexesIsRefused) {
    // Without a server the folder cases still run; the skip is reported only at the end.
    const bool server = useAlias();
    const struct {
        const char* change;
        const char* folderSql;
        const char* serverSql;
        const char* says;
    } cases[] = {
        {"another order", "DROP INDEX ByCode; CREATE INDEX ByCode ON dlyrates (Day, Code)",
         "ALTER TABLE %1 DROP INDEX ByCode, ADD INDEX ByCode (Day, Code)",
         "has the index ByCode over other fields or in another order"},
        {"missing", "DROP INDEX ByCode", "ALTER TABLE %1 DROP INDEX ByCode",
         "lacks the index ByCode"},
    };
    for (const bool toServer : {false, true}) {
        if (toServer && !server) {
            continue;
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.change) + (toServer ? " on the server" : " in a folder"));
            const QString target =
                toServer ? QStringLiteral("QSRV") : path(QLatin1String("target-") + c.change);
            // The first copy makes a target that matches the source exactly, so the changed index
            // is the only difference.
            ASSERT_EQ(copy(folder(), target, {QStringLiteral("--replace")}).exitCode, 0);
            if (toServer) {
                // The server table is changed with raw SQL under its qualified name.
                ASSERT_TRUE(server_->run(
                    QString::fromLatin1(c.serverSql).arg(serverTable(QStringLiteral("dlyrates")))));
            } else {
                // The ';' split runs the folder form's statements one at a time.
                for (const QString& sql :
                     QString::fromLatin1(c.folderSql).split(QLatin1Char(';'))) {
                    execute(QDir(target).filePath(QStringLiteral("dlyrates.db")), sql);
                }
            }
            // The copy fields and key match the source, so only the index check can refuse this
            // second --replace.
            const ProgramRun result = copy(folder(), target, {QStringLiteral("--replace")});
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_TRUE(result.err.contains(QStringLiteral("The table dlyrates")))
                << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
            Session reader;
            addDatabaseAliases(reader);
            // The refusal left the target's three rows in place.
            EXPECT_EQ(recordsOf(reader, target, QStringLiteral("dlyrates")), 3);
            // Dropping the server table lets the next case's first copy start from a server
            // without dlyrates.
            if (toServer) {
                ASSERT_TRUE(server_->run(
                    QStringLiteral("DROP TABLE %1").arg(serverTable(QStringLiteral("dlyrates")))));
            }
        }
    }
    if (!server) {
        GTEST_SKIP() << "no test server: only folders were tried";
    }
}

// An export's reads of a server, while another program copies new rows over it: every table as
// of the moment the reads began, or a clear error; never the new rows of one table with the old
// of another.
TEST_F(DataCopyCommandTest, AReaderOfTheServerSeesOneMomentWhileACopyReplacesIt) {
    if (!useAlias()) {
        GTEST_SKIP() << "no test server";
    }
    // QSRV starts with the fixture's tables: two dbinc rows and three dlyrates rows.
    ASSERT_EQ(copy(folder(), QStringLiteral("QSRV")).exitCode, 0);
    // The source gains a fourth dlyrates row and loses the CLOCKS row of dbinc. A completed
    // replace would therefore show 4 and 1, as the last reader checks.
    execute(QStringLiteral("dlyrates.db"),
            QStringLiteral("INSERT INTO dlyrates (EmployeeRef, Day) VALUES (11, '2024-04-05')"));
    execute(QStringLiteral("dbinc.db"), QStringLiteral("DELETE FROM dbinc WHERE Name = 'CLOCKS'"));
    {
        // A reader that has read a table holds the copy's swap off, and reads the rest as it
        // was; the copy stops, leaving the server as it was.
        Session reader;
        addDatabaseAliases(reader);
        // From here the reader sees every server table as of one moment.
        reader.readServersAsOfOneMoment();
        // Reading dbinc gives the old count, 2, before any copy runs.
        EXPECT_EQ(recordsOf(reader, QStringLiteral("QSRV"), QStringLiteral("dbinc")), 2);
        // The copy waits on the reader's hold, fails with exit code 2 and reports "Lock wait
        // timeout".
        const ProgramRun result =
            copy(folder(), QStringLiteral("QSRV"), {QStringLiteral("--replace")});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(QLatin1String("Lock wait timeout")))
            << result.err.toStdString();
        // dlyrates is read afterwards and still gives the old 3, consistent with the dbinc just
        // read.
        EXPECT_EQ(recordsOf(reader, QStringLiteral("QSRV"), QStringLiteral("dlyrates")), 3);
    }
    {
        // A reader that began before the swap and reads after it: told, not served new rows.
        Session reader;
        addDatabaseAliases(reader);
        reader.readServersAsOfOneMoment();
        // A non-null moment connection shows the moment for QSRV has begun, although no table has
        // been read yet.
        ASSERT_NE(reader.momentConnection(*reader.serverDatabase(QStringLiteral("QSRV"))), nullptr);
        // This reader holds no table yet, so the replace can finish.
        ASSERT_EQ(copy(folder(), QStringLiteral("QSRV"), {QStringLiteral("--replace")}).exitCode,
                  0);
        // A read of a table replaced after the moment began fails with TableBusy instead of
        // returning the new four rows.
        EXPECT_EQ(failureCodeOf([&reader] {
                      recordsOf(reader, QStringLiteral("QSRV"), QStringLiteral("dlyrates"));
                  }),
                  EngineErrorCode::TableBusy);
    }
    // A fresh reader, begun after the swap, sees the new data: one dbinc row and four dlyrates
    // rows.
    Session reader;
    addDatabaseAliases(reader);
    reader.readServersAsOfOneMoment();
    EXPECT_EQ(recordsOf(reader, QStringLiteral("QSRV"), QStringLiteral("dbinc")), 1);
    EXPECT_EQ(recordsOf(reader, QStringLiteral("QSRV"), QStringLiteral("dlyrates")), 4);
}

// A table emptied by another program after the reads began is an error, not a table without
// rows.
TEST_F(DataCopyCommandTest, AReaderOfTheServerIsToldOfATableEmptiedMeanwhile) {
    if (!useAlias()) {
        GTEST_SKIP() << "no test server";
    }
    // The copy fills QSRV with three dlyrates rows and two dbinc rows.
    ASSERT_EQ(copy(folder(), QStringLiteral("QSRV")).exitCode, 0);
    Session reader;
    addDatabaseAliases(reader);
    // The moment begins here, and the dbinc read below happens inside it.
    reader.readServersAsOfOneMoment();
    EXPECT_EQ(recordsOf(reader, QStringLiteral("QSRV"), QStringLiteral("dbinc")), 2);
    // The table is emptied from outside the reader, after its moment began.
    ASSERT_TRUE(server().run(
        QStringLiteral("TRUNCATE TABLE %1").arg(serverTable(QStringLiteral("dlyrates")))));
    // The reader gets TableBusy rather than a count of 0.
    EXPECT_EQ(failureCodeOf([&reader] {
                  recordsOf(reader, QStringLiteral("QSRV"), QStringLiteral("dlyrates"));
              }),
              EngineErrorCode::TableBusy);
}

// A value the target would give back as another value, or not at all, is refused with its
// table, record and field before anything is written, onto a folder as onto a server.
TEST_F(DataCopyCommandTest, AValueThatWouldNotComeBackAsItIsRefusesTheCopy) {
    const bool server = useAlias();
    // Each stored value sits in the SQLite file but would not come back unchanged from a field of
    // the given type. The cases are a datetime with four fractional digits, dates with slashes or
    // a leading blank, 1e19 (above the 64-bit signed maximum of about 9.22e18) and 17.6 in an
    // integer field, and an infinite real.
    const struct {
        FieldType type;
        QVariant stored;
    } cases[] = {
        {FieldType::DateTime, QStringLiteral("2025-05-11 23:59:59.9996")},
        {FieldType::Date, QStringLiteral("2025/05/10")},
        {FieldType::Date, QStringLiteral(" 2025-05-10")},
        {FieldType::Integer, 1e19},
        {FieldType::Integer, 17.6},
        {FieldType::Float, std::numeric_limits<double>::infinity()},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Each case has its own source folder, source-1 to source-6, so one case's table does not
        // affect the next.
        const QString source = path(QStringLiteral("source-%1").arg(++made));
        ASSERT_TRUE(QDir().mkpath(source));
        // Record 1 holds NULL, which is accepted. Record 2 holds the value under test, so the
        // error must name record 2.
        makeTable(QStringLiteral("dlyrates"),
                  {{{QStringLiteral("EmployeeRef"), FieldType::Integer},
                    {QStringLiteral("Value"), c.type}},
                   {},
                   {}},
                  {{1, QVariant()}, {2, c.stored}}, source);
        for (const bool toServer : {false, true}) {
            if (toServer && !server) {
                continue;
            }
            const QString target =
                toServer ? QStringLiteral("QSRV") : path(QStringLiteral("target-%1").arg(made));
            const ProgramRun result = copy(source, target);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_TRUE(result.err.contains(
                QStringLiteral("The table dlyrates.db of %1, record 2 (rowid): the field Value ")
                    .arg(source)))
                << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QLatin1String("nothing was copied")));
            Session reader;
            addDatabaseAliases(reader);
            // The target shows no table of the pattern *.db, so nothing was written before the
            // refusal.
            EXPECT_TRUE(reader.GetTableNames(target, QStringLiteral("*.db")).isEmpty());
        }
    }
    if (!server) {
        GTEST_SKIP() << "no test server: only folders were tried";
    }
}

// Whatever would refuse a table refuses the copy before the first table is written: a source
// whose last table carries the fault leaves the target as it was (no folder made, no table on
// the server, not even one filled aside) and no table's rows were sent.
TEST_F(DataCopyCommandTest, ARefusalComesBeforeAnyTableIsWritten) {
    const bool server = useAlias();
    const FieldDefinition name{QStringLiteral("Name"), FieldType::String};
    // keyed has Name as its primary key; plain has the same single field without a key.
    const TableDefinition keyed{{name}, {QStringLiteral("Name")}, {}};
    const TableDefinition plain{{name}, {}, {}};
    QList<FieldDefinition> manyFields;
    // 1,101 integer fields, F0 to F1100.
    for (int i = 0; i < 1101; ++i) {
        manyFields.append({QStringLiteral("F%1").arg(i), FieldType::Integer});
    }
    // onlyToServer marks limits that only a server target enforces. The cases with false are
    // values no target accepts, so they are tried against folders as well.
    const struct {
        const char* fault;
        QString table;
        TableDefinition definition;
        QVariantList value;
        // A UTF-8 euro sign takes 3 bytes, so 21,846 of them make 65,538 bytes, just over 65,535.
        // The key text of 256 'k' is just over 255.
        const char* sql;  // run on the table's file after it is filled
        bool onlyToServer;
        const char* says;
    } cases[] = {
        {"an emoji in the name",
         QStringLiteral("zz\U0001F600.db"),
         plain,
         {1},
         nullptr,
         true,
         "a name with a character beyond U+FFFF"},
        {"a name ending in a blank",
         QStringLiteral("zz  .db"),
         plain,
         {1},
         nullptr,
         true,
         "a name ending in a blank"},
        {"the engine's own table",
         QStringLiteral("quelm_open_locks.db"),
         plain,
         {1},
         nullptr,
         true,
         "a name the engine keeps for its own tables"},
        {"a name too long",
         QString(60, QLatin1Char('z')) + QStringLiteral(".db"),
         plain,
         {1},
         nullptr,
         true,
         "a name too long"},
        {"1,101 fields",
         QStringLiteral("zzwide.db"),
         {manyFields, {}, {}},
         {1},
         nullptr,
         true,
         "cannot be made on QSRV"},
        {"a key text over 255 characters",
         QStringLiteral("zzkey.db"),
         keyed,
         {QString(256, QLatin1Char('k'))},
         nullptr,
         true,
         "holds a text of 256 characters"},
        {"a text over 65,535 bytes",
         QStringLiteral("zztext.db"),
         plain,
         {QString(21846, QChar(0x20AC))},
         nullptr,
         true,
         "holds a text of 65538 bytes"},
        {"keys 'A' and 'A '",
         QStringLiteral("zzkeys.db"),
         keyed,
         {QStringLiteral("A ")},
         "INSERT INTO zzkeys VALUES ('A')",
         true,
         "records 1 and 2 (rowid) have primary keys that differ only by blanks"},
        {"an infinite real",
         QStringLiteral("zzreal.db"),
         {{{QStringLiteral("Hours"), FieldType::Float}}, {}, {}},
         {std::numeric_limits<double>::infinity()},
         nullptr,
         false,
         "record 1 (rowid): the field Hours holds a real that is not finite"},
        {"text that is not UTF-8",
         QStringLiteral("zzbytes.db"),
         plain,
         {QStringLiteral("A")},
         "UPDATE zzbytes SET Name = CAST(X'41FF' AS TEXT)",
         false,
         "record 1 (rowid): the field Name holds text that is not valid UTF-8"},
        {"a BLOB",
         QStringLiteral("zzblob.db"),
         plain,
         {QStringLiteral("A")},
         "UPDATE zzblob SET Name = X'41FF'",
         false,
         "record 1 (rowid): the field Name holds bytes (a BLOB)"},
    };
    // The table aaa.db, with one good row, is made first. Its name sorts before every case's
    // table, so the refusal must come before the first table is written.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString source = path(QStringLiteral("source-%1").arg(++made));
        ASSERT_TRUE(QDir().mkpath(source));
        makeTable(QStringLiteral("aaa.db"), plain, {{QStringLiteral("kept")}}, source);
        // makeTable returns the file's path, which the case's SQL then runs on after the row is
        // in.
        const QString file = makeTable(c.table, c.definition, {c.value}, source);
        if (c.sql != nullptr) {
            // An INSERT of 'A' gives record 2 beside record 1, 'A '. CAST(X'41FF' AS TEXT) stores
            // text holding the byte 0xFF, which is not UTF-8. The bare X'41FF' stores a BLOB.
            execute(file, QString::fromLatin1(c.sql));
        }
        for (const bool toServer : {false, true}) {
            if ((toServer && !server) || (!toServer && c.onlyToServer)) {
                continue;
            }
            SCOPED_TRACE(toServer ? "to a server" : "to a folder");
            const QString target =
                toServer ? QStringLiteral("QSRV") : path(QStringLiteral("target-%1").arg(made));
            const ProgramRun result = copy(source, target, {QStringLiteral("--replace")});
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(c.table)) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QLatin1String("nothing was copied")));
            // No " rows" on standard error means no progress line was printed, so no table's rows
            // were sent.
            EXPECT_FALSE(result.err.contains(QLatin1String(" rows"))) << result.err.toStdString();
            if (toServer) {
                // Not even a table filled aside is left on the server.
                EXPECT_EQ(serverTables(), QStringList()) << c.fault;
            } else {
                // A folder target is not created at all.
                EXPECT_FALSE(QFileInfo::exists(target));
            }
        }
    }
    if (!server) {
        GTEST_SKIP() << "no test server: only folders were tried";
    }
}

// A table copied to a server and back, or to a folder, comes back under its name with every
// value as it was: a name with dots of its own, text starting with a byte-order mark.
TEST_F(DataCopyCommandTest, WhatComesBackIsWhatWasCopied) {
    const QString source = path(QStringLiteral("source"));
    ASSERT_TRUE(QDir().mkpath(source));
    // U+FEFF, the byte-order mark, before the name. The second row holds two marks and nothing
    // else.
    const QString marked = QChar(0xFEFF) + QStringLiteral("Bäcker");
    makeTable(
        QStringLiteral("dot.in.name.db"),
        {{{QStringLiteral("Code"), FieldType::String}, {QStringLiteral("Note"), FieldType::String}},
         {QStringLiteral("Code")},
         {}},
        {{marked, marked}, {QStringLiteral("B"), QChar(0xFEFF) + QString(QChar(0xFEFF))}}, source);
    const QString file = QStringLiteral("dot.in.name.db");
    // The table name is quoted because it holds dots.
    const QString sql = QStringLiteral("SELECT * FROM \"dot.in.name\" ORDER BY Code");
    const QList<QVariantList> rows = select(QDir(source).filePath(file), sql);
    ASSERT_EQ(rows.size(), 2);
    // Under SQLite's byte order, "B" (0x42) sorts before the mark's first UTF-8 byte 0xEF, so the
    // marked row comes second. Its value shows the mark survived makeTable.
    EXPECT_EQ(rows.at(1).at(0), marked);

    // A folder target is always tried; QSRV is added only when a test server is there.
    QStringList roads{path(QStringLiteral("folder"))};
    if (useAlias()) {
        roads.append(QStringLiteral("QSRV"));
    }
    for (const QString& target : roads) {
        SCOPED_TRACE(target.toStdString());
        ProgramRun there = copy(source, target, {QStringLiteral("--json")});
        ASSERT_EQ(there.exitCode, 0) << there.err.toStdString();
        // The back folder is named after the target: back-folder, or back-QSRV.
        const QString back = path(QStringLiteral("back-") + QFileInfo(target).fileName());
        // A server target is copied back to a folder. A folder target's own first run is checked
        // instead.
        ProgramRun result = target == QLatin1String("QSRV")
                                ? copy(target, back, {QStringLiteral("--json")})
                                : there;
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QJsonObject table = QJsonDocument::fromJson(result.out.toUtf8())
                                      .object()
                                      .value(QStringLiteral("tables"))
                                      .toArray()
                                      .at(0)
                                      .toObject();
        // After the server round trip the table is named dot.in.name.db again, with its dots kept.
        EXPECT_EQ(table.value(QStringLiteral("to")), QStringLiteral("dot.in.name.db"));
        EXPECT_EQ(table.value(QStringLiteral("checksum")),
                  QJsonDocument::fromJson(there.out.toUtf8())
                      .object()
                      .value(QStringLiteral("tables"))
                      .toArray()
                      .at(0)
                      .toObject()
                      .value(QStringLiteral("checksum")));
        // The rows read from the final folder must equal the source rows, marks included.
        const QString copied = target == QLatin1String("QSRV") ? back : target;
        EXPECT_EQ(select(QDir(copied).filePath(file), sql), rows);
    }
}

// SQLite's words for a damaged file name no table: the error names the file, so its table and
// folder.
TEST_F(DataCopyCommandTest, ADamagedTableIsNamedWithItsFolder) {
    const struct {
        const char* damage;
        qsizetype at;
        const char* says;
    } cases[] = {
        {"a page overwritten", 4096, "database disk image is malformed"},
        {"no database at all", 0, "file is not a database"},
    };
    // The full path is kept to match the error message; writeFile below takes the same file
    // relative to the fixture.
    const QString file = path(QStringLiteral("data/dlyrates.db"));
    const QByteArray whole = readFile(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        writeFile(QStringLiteral("data/dlyrates.db"),
                  whole.left(c.at) + QByteArray(4096, 'x') + whole.mid(c.at + 4096));
        const ProgramRun result = copy(folder(), path(QStringLiteral("copied")));
        EXPECT_EQ(result.exitCode, 2);
        // The message starts with the damaged file's path, then gives SQLite's own words.
        EXPECT_TRUE(result.err.contains(QStringLiteral("error: %1: ").arg(file)))
            << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
    }
}

// A table protected by a password is refused without --password-stdin and copied with it.
TEST_F(DataCopyCommandTest, AProtectedTableIsCopiedWithItsPasswordOnStandardInput) {
    // The password holds a blank, so it must be read as a whole line.
    protectTable(path(QStringLiteral("data/dlyrates.db")), QStringLiteral("pass word"),
                 quelm::testing::kTestHashIterations);
    // Without --password-stdin the copy stops, naming the protected file.
    ProgramRun result = copy(folder(), path(QStringLiteral("copied")));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QLatin1String("dlyrates.db is protected by a password")))
        << result.err.toStdString();
    // Standard input gives "other" on the first line and the right password on the second, and the
    // copy still succeeds.
    result = runQuelmPayroll({QStringLiteral("data"), QStringLiteral("copy"),
                              QStringLiteral("--from"), folder(), QStringLiteral("--to"),
                              path(QStringLiteral("copied")), QStringLiteral("--password-stdin")},
                             {.input = "other\npass word\n"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The copy holds all three dlyrates rows.
    EXPECT_EQ(rowsOf(path(QStringLiteral("copied/dlyrates.db")), QStringLiteral("dlyrates")).size(),
              3);
}

}  // namespace
}  // namespace quelm::db
