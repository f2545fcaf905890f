/*
 * Checks that a data folder made by another program with only Qt's SQLite driver opens through the
 * engine. It covers field types read from the declared column types, index order, a password row,
 * and fcntl locks on a table's lock file. writeTable creates one SQLite file per table, and open
 * builds and opens a TTable on the fixture's session. ForeignLocksTest adds a dbinc table and a
 * descriptor on "dbinc.db.lck". Through that descriptor, classicLock takes one-byte locks: byte 0
 * stands for the table and byte 1 + rowid for a record.
 */
#include "platform/db/engine_error.h"
#include "platform/db/table.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <QDir>
#include <QFile>
#include <QPasswordDigestor>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <unistd.h>
#include <cstring>

namespace quelm::db {
namespace {

// Another program makes the data folder by the documented format alone, with Qt's own SQLite
// driver and nothing of the engine.
class ForeignDataFolderTest : public testing::DataFolderTest {
protected:
    // Each file gets its own connection, named after the file so two calls never share one. The
    // inner block destroys the QSqlDatabase and QSqlQuery handles before removeDatabase, because
    // Qt warns when a connection is removed while a handle to it is still alive.
    void writeTable(const QString& fileName, const QStringList& statements) {
        const QString connectionName = QStringLiteral("foreign-") + fileName;
        {
            QSqlDatabase database =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
            database.setDatabaseName(QDir(folder()).filePath(fileName));
            ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
            QSqlQuery query(database);
            for (const QString& statement : statements) {
                ASSERT_TRUE(query.exec(statement))
                    << statement.toStdString() << ": " << query.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(connectionName);
    }

    // Open's exceptions reach the caller, which the password test relies on through EXPECT_THROW.
    std::unique_ptr<TTable> open(const QString& name, const QString& index = {}) {
        auto table = std::make_unique<TTable>(session);
        table->SetDatabaseName(folder());
        table->SetTableName(name);
        table->SetIndexName(index);
        table->Open();
        return table;
    }
};

TEST_F(ForeignDataFolderTest, TablesWrittenWithPlainSqlOpenAndRead) {
    // The declared types INTEGER, DATE, BOOLEAN, REAL, DATETIME and TEXT(55) must map to the seven
    // FieldTypes checked below. Posted is written in two text forms, one with a space and one with
    // 'T' and milliseconds, and some columns hold NULL.
    writeTable(QStringLiteral("dlyrates.db"),
               {QStringLiteral("CREATE TABLE \"dlyrates\" (\"EmployeeRef\" INTEGER, "
                               "\"ClockingDate\" DATE, \"Rate1\" INTEGER, \"Approved\" BOOLEAN, "
                               "\"Rate\" REAL, \"Posted\" DATETIME, \"Note\" TEXT(55))"),
                QStringLiteral("CREATE INDEX \"EmpRef\" ON \"dlyrates\" (\"EmployeeRef\", "
                               "\"ClockingDate\")"),
                QStringLiteral("INSERT INTO \"dlyrates\" VALUES (7, '2024-01-03', 100, 1, 1.25, "
                               "'2024-01-03 17:45:00', 'late')"),
                QStringLiteral("INSERT INTO \"dlyrates\" VALUES (7, '2024-01-02', 27000, 0, NULL, "
                               "'2024-01-02T09:00:00.250', NULL)"),
                QStringLiteral("INSERT INTO \"dlyrates\" VALUES (3, '2024-01-02', 5, 1, 2, NULL, "
                               "'early')")});
    // StartDate holds a number in one row and ISO text in the other, and the test expects the
    // number 45292 to read as 1 January 2024.
    writeTable(QStringLiteral("sysyear.db"),
               {QStringLiteral("CREATE TABLE sysyear (Year INTEGER PRIMARY KEY, StartDate DATE)"),
                QStringLiteral("INSERT INTO sysyear VALUES (2024, 45292)"),
                QStringLiteral("INSERT INTO sysyear VALUES (2023, '2023-01-01')")});

    // The index EmpRef orders the records by (EmployeeRef, ClockingDate): (3, 01-02), (7, 01-02),
    // (7, 01-03), whatever the order they were inserted in.
    auto rates = open(QStringLiteral("dlyrates.db"), QStringLiteral("EmpRef"));
    ASSERT_EQ(rates->FieldCount(), 7);
    const QStringList names{QStringLiteral("EmployeeRef"), QStringLiteral("ClockingDate"),
                            QStringLiteral("Rate1"),       QStringLiteral("Approved"),
                            QStringLiteral("Rate"),        QStringLiteral("Posted"),
                            QStringLiteral("Note")};
    const FieldType types[] = {FieldType::Integer, FieldType::Date,  FieldType::Integer,
                               FieldType::Boolean, FieldType::Float, FieldType::DateTime,
                               FieldType::String};
    for (int i = 0; i < rates->FieldCount(); ++i) {
        EXPECT_EQ(rates->Fields(i).FieldName(), names.at(i));
        EXPECT_EQ(rates->Fields(i).DataType(), types[i]) << i;
    }
    EXPECT_EQ(rates->Fields(0).AsInteger(), 3);  // first in index order
    // Two key values match both index columns and land on the second row inserted, whose Posted
    // value has 250 ms.
    ASSERT_TRUE(rates->FindKey({7, QDate(2024, 1, 2)}));
    EXPECT_EQ(rates->FieldByName(QStringLiteral("Rate1")).AsInteger(), 27000);
    EXPECT_FALSE(rates->FieldByName(QStringLiteral("Approved")).AsBoolean());
    EXPECT_EQ(rates->FieldByName(QStringLiteral("Posted")).AsDateTime(),
              QDateTime(QDate(2024, 1, 2), QTime(9, 0, 0, 250)));
    // Next moves to (7, 2024-01-03), the row inserted first.
    rates->Next();
    EXPECT_EQ(rates->FieldByName(QStringLiteral("ClockingDate")).AsDate(), QDate(2024, 1, 3));
    EXPECT_TRUE(rates->FieldByName(QStringLiteral("Approved")).AsBoolean());
    // AsString is expected to give the day first, as dd/MM/yyyy HH:mm:ss.
    EXPECT_EQ(rates->FieldByName(QStringLiteral("Posted")).AsString(),
              QStringLiteral("03/01/2024 17:45:00"));
    EXPECT_EQ(rates->FieldByName(QStringLiteral("Note")).AsString(), QStringLiteral("late"));

    // The table is named without ".db" and no index is given. Year 2023 comes first although it
    // was inserted second, following the primary key.
    auto years = open(QStringLiteral("sysyear"));
    EXPECT_EQ(years->Fields(0).AsInteger(), 2023);
    years->Last();
    EXPECT_EQ(years->FieldByName(QStringLiteral("StartDate")).AsDate(), QDate(2024, 1, 1));
}

// The password row holds the salt, the iteration count and a PBKDF2-SHA256 hash as hex text,
// derived with 1000 iterations and 32 bytes from the UTF-8 bytes of the password. Opening fails
// until the session holds that password.
TEST_F(ForeignDataFolderTest, APasswordWrittenByTheDocumentedRecipeOpensTheTable) {
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QStringLiteral("Cl0ck€d").toUtf8(), salt, 1000, 32);
    writeTable(QStringLiteral("abscodes.db"),
               {QStringLiteral("CREATE TABLE abscodes (CodeNo INTEGER PRIMARY KEY)"),
                QStringLiteral("INSERT INTO abscodes VALUES (16)"),
                QStringLiteral("CREATE TABLE quelm_table_password (salt TEXT, iterations "
                               "INTEGER, hash TEXT)"),
                QStringLiteral("INSERT INTO quelm_table_password VALUES ('%1', 1000, '%2')")
                    .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()))});
    EXPECT_THROW(open(QStringLiteral("abscodes")), EngineError);
    session.AddPassword(QStringLiteral("Cl0ck€d"));
    EXPECT_EQ(open(QStringLiteral("abscodes"))->RecordCount(), 1);
}

// Another program takes classic fcntl locks on the lock file, as the protocol describes.
class ForeignLocksTest : public ForeignDataFolderTest {
protected:
    // The lock file is opened read-write, and created if absent, so that both read and write locks
    // can be set on it.
    void SetUp() override {
        ForeignDataFolderTest::SetUp();
        writeTable(QStringLiteral("dbinc.db"),
                   {QStringLiteral("CREATE TABLE \"dbinc\" (\"Name\" TEXT, \"Field\" INTEGER, "
                                   "\"NextVal\" INTEGER, PRIMARY KEY (\"Name\"))"),
                    QStringLiteral("INSERT INTO \"dbinc\" VALUES ('CLOCKS', 0, 1)")});
        const QByteArray lockFile = QFile::encodeName(folder() + QStringLiteral("/dbinc.db.lck"));
        descriptor_ = ::open(lockFile.constData(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(descriptor_, 0);
    }
    void TearDown() override {
        ::close(descriptor_);
        ForeignDataFolderTest::TearDown();
    }

    // F_SETLK does not wait, so a conflicting holder makes this return false at once. The memset
    // zeroes the fields that are not set here, such as l_pid. F_UNLCK releases the byte again.
    bool classicLock(short type, off_t byte) {
        struct flock lock;
        std::memset(&lock, 0, sizeof lock);
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = byte;
        lock.l_len = 1;
        return ::fcntl(descriptor_, F_SETLK, &lock) == 0;
    }

    // Stays -1 until SetUp opens the lock file.
    int descriptor_ = -1;
};

// A foreign read lock on byte 0 means the table is open elsewhere, so an exclusive open is
// refused. Upgrading it to a write lock also refuses a shared open.
TEST_F(ForeignLocksTest, AnotherProgramsTableLocksAreHonoured) {
    TTable table(session);
    table.SetDatabaseName(folder());
    table.SetTableName(QStringLiteral("dbinc"));
    table.SetExclusive(true);
    ASSERT_TRUE(classicLock(F_RDLCK, 0));  // the other program has the table open
    EXPECT_EQ(testing::failureCodeOf([&] { table.Open(); }), EngineErrorCode::TableBusy);
    ASSERT_TRUE(classicLock(F_WRLCK, 0));  // now exclusively
    table.SetExclusive(false);
    EXPECT_EQ(testing::failureCodeOf([&] { table.Open(); }), EngineErrorCode::TableBusy);
    ASSERT_TRUE(classicLock(F_UNLCK, 0));
    // With the byte released, the open succeeds and holds a shared lock: a foreign write lock is
    // then refused and a read lock granted.
    table.Open();
    EXPECT_FALSE(classicLock(F_WRLCK, 0));  // and this open keeps it out of an exclusive one
    EXPECT_TRUE(classicLock(F_RDLCK, 0));
}

// Record locks sit at byte 1 + rowid, so rowid 1 uses byte 2. The rowid is read straight from the
// file.
TEST_F(ForeignLocksTest, AnotherProgramsRecordLockIsHonouredBothWays) {
    const qint64 rowid =
        select(QStringLiteral("dbinc.db"), QStringLiteral("SELECT rowid FROM dbinc"))
            .at(0)
            .at(0)
            .toLongLong();
    TTable table(session);
    table.SetDatabaseName(folder());
    table.SetTableName(QStringLiteral("dbinc"));
    table.Open();
    ASSERT_TRUE(classicLock(F_WRLCK, 1 + rowid));
    // While the foreign write lock is held, Edit fails with RecordLocked.
    EXPECT_EQ(testing::failureCodeOf([&] { table.Edit(); }), EngineErrorCode::RecordLocked);
    ASSERT_TRUE(classicLock(F_UNLCK, 1 + rowid));
    // Once the byte is free, Edit takes it and keeps a foreign lock out until Cancel releases it.
    table.Edit();
    EXPECT_FALSE(classicLock(F_WRLCK, 1 + rowid));
    table.Cancel();
    EXPECT_TRUE(classicLock(F_WRLCK, 1 + rowid));
}

}  // namespace
}  // namespace quelm::db
