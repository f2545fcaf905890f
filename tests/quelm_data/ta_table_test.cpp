/*
 * Tests TTATable and its helpers. The folder-only TATableTest covers how table and key-table names
 * map under each kind of database object and how FindKey behaves under each kind.
 * TATableBackendTest and AuditCaptureTest run on both backends and cover keys taken from dbinc on
 * Append and Insert, the failure and prompt paths, the flush after each post, and the audit rows
 * that Append, Edit and Delete produce. Standalone tests cover KeyTableName, the TPLAInc owner
 * check and FieldAsBoolean.
 */
#include "quelm_data/pla_inc.h"
#include "tests/quelm_data/quelm_data_fixture.h"
#include "tests/support/error_text.h"

namespace quelm::data {
namespace {

using db::FieldType;
using quelm::testing::errorTextOf;

// How names map under each kind of database object: the kinds other than a server are folder
// stand-ins, so these cases stay on the folder.
class TATableTest : public testing::QuelmDataTest {
protected:
    // A database object on the data folder with the given parameters (none when "DBTYPE" is
    // null).
    void addDatabase(const QString& name, const QString& type, const QString& owner = {}) {
        // Every database object points at the same folder, so each differs only in its parameters.
        db::Database& database = session.AddDatabase(name);
        database.SetParam(QStringLiteral("PATH"), folder());
        // A null type leaves DBTYPE unset, while an empty type sets it empty; the first test shows
        // that both give DatabaseKind Standard.
        if (!type.isNull()) {
            database.SetParam(QStringLiteral("DBTYPE"), type);
        }
        // An empty owner leaves DBOwner unset.
        if (!owner.isEmpty()) {
            database.SetParam(QStringLiteral("DBOwner"), owner);
        }
    }

    // Only the database name is set, so name mapping can be checked without opening anything.
    std::unique_ptr<TTATable> unopened(const QString& database) {
        auto table = std::make_unique<TTATable>(session, messages);
        table->SetDatabaseName(database);
        return table;
    }
};

// In the MSSQL case the owner is put in front of the name, which is lower-cased and loses its
// extension and its space: "Group Det.db" becomes "dbo.groupdet". MySQL does the same but leaves
// out the owner.
TEST_F(TATableTest, TheLogicalNameMapsToAPhysicalNamePerKindOfDatabase) {
    addDatabase(QStringLiteral("Std"), QString());
    addDatabase(QStringLiteral("Blank"), QStringLiteral(""));
    addDatabase(QStringLiteral("My"), QStringLiteral("MYSQL"), QStringLiteral("dbo."));
    addDatabase(QStringLiteral("Ms"), QStringLiteral("MSSQL"), QStringLiteral("dbo."));
    // Lower-case "mysql" gives Unknown, so the DBTYPE match is case-sensitive, and an Unknown kind
    // keeps the logical name.
    addDatabase(QStringLiteral("Odd"), QStringLiteral("mysql"), QStringLiteral("dbo."));
    const struct {
        const char* database;
        const char* logical;
        const char* physical;
        DatabaseType kind;
        const char* owner;
    } cases[] = {
        {"Std", "Group Det.db", "Group Det.db", DatabaseType::Standard, ""},
        {"Blank", "Group Det.db", "Group Det.db", DatabaseType::Standard, ""},
        {"Ms", "Group Det.db", "dbo.groupdet", DatabaseType::MsSql, "dbo."},
        {"My", "Group Det.db", "groupdet", DatabaseType::MySql, "dbo."},
        {"My", "Group  Det.DB", "group det", DatabaseType::MySql, "dbo."},
        {"My", "a.db.db", "a.db", DatabaseType::MySql, "dbo."},
        {"Odd", "Group Det.db", "Group Det.db", DatabaseType::Unknown, "dbo."},
        {"/no/such/object", "Group Det.db", "Group Det.db", DatabaseType::Unknown, ""},
    };
    // Further cases from the table: "Group  Det.DB", with two spaces, keeps one space as "group
    // det". "a.db.db" loses only the last ".db". A database name that is not registered gives
    // Unknown with an empty owner.
    for (const auto& c : cases) {
        auto table = unopened(QLatin1String(c.database));
        table->SetTableName(QLatin1String(c.logical));
        // The logical name is returned exactly as it was set, whatever the kind.
        EXPECT_EQ(table->TableName(), QLatin1String(c.logical)) << c.database;
        EXPECT_EQ(table->RealName(), QLatin1String(c.physical)) << c.database << " " << c.logical;
        EXPECT_EQ(table->DatabaseKind(), c.kind) << c.database;
        EXPECT_EQ(table->DBOwner(), QLatin1String(c.owner)) << c.database;
    }
}

// The physical name is computed when the table name is set and computed again at Open, so a later
// change to the database's parameters takes effect at Open.
TEST_F(TATableTest, OpeningResolvesThePhysicalNameAgainstTheDatabaseAsItIsNow) {
    addDatabase(QStringLiteral("AppData"), QString());
    addDatabase(QStringLiteral("Ms"), QStringLiteral("MSSQL"));
    // The table is created under its MSSQL physical name, so AppData can find it only once it has
    // become MSSQL with owner "dbo.".
    makeTable(QStringLiteral("dbo.groupdet"),
              {{{QStringLiteral("GroupNo"), FieldType::Integer}}, {QStringLiteral("GroupNo")}, {}},
              {{4}}, QStringLiteral("Ms"));
    auto table = unopened(QStringLiteral("AppData"));
    table->SetTableName(QStringLiteral("Group Det.db"));
    // Before the parameters change, AppData is Standard and the name is unchanged.
    EXPECT_EQ(table->RealName(), QStringLiteral("Group Det.db"));
    db::Database& database = *session.FindDatabase(QStringLiteral("AppData"));
    database.SetParam(QStringLiteral("DBTYPE"), QStringLiteral("MSSQL"));
    database.SetParam(QStringLiteral("DBOwner"), QStringLiteral("dbo."));
    table->Open();
    EXPECT_EQ(table->RealName(), QStringLiteral("dbo.groupdet"));
    // One record shows that Open read dbo.groupdet.
    EXPECT_EQ(table->RecordCount(), 1);
}

// SetAutoIncDB drops everything from the first dot under a server kind ("DBInc.DB.old" becomes
// "DBInc"). Under Standard it keeps the name as given.
TEST_F(TATableTest, TheKeyTableNameLosesItsSuffixOnlyUnderServerKinds) {
    addDatabase(QStringLiteral("Std"), QString());
    addDatabase(QStringLiteral("Ms"), QStringLiteral("MSSQL"));
    const struct {
        const char* database;
        bool named;  // whether the table knew its database when the name was set
        const char* value;
        const char* stored;
    } cases[] = {
        {"Std", true, "dbinc.db", "dbinc.db"},
        {"Ms", true, "dbinc.db", "dbinc"},
        {"Ms", true, "DBInc.DB.old", "DBInc"},
        {"Ms", false, "dbinc.db", "dbinc.db"},
    };
    for (const auto& c : cases) {
        auto table = unopened(QLatin1String(c.database));
        // When SetAutoIncDB runs before SetTableName, the suffix is kept even under MSSQL, so the
        // order of the setters matters.
        if (c.named) {
            table->SetTableName(QStringLiteral("clocks"));
        }
        table->SetAutoIncDB(QLatin1String(c.value));
        EXPECT_EQ(table->AutoIncDB(), QLatin1String(c.stored)) << c.database << " " << c.value;
    }
}

// KeyTableName drops the folder and the extension and upper-cases the rest. The long case, 63 'a'
// followed by "bcd.db", gives 63 'A' and a 'B', so the result stops at 64 characters. An empty
// name gives an empty key.
TEST(KeyTableNameTest, IsTheUpperCaseFileNameWithoutExtension) {
    const QString longName = QString(63, QLatin1Char('a')) + QStringLiteral("bcd.db");
    const struct {
        QString name;
        QString key;
    } cases[] = {
        {QStringLiteral("C:\\Data\\Clocks.db"), QStringLiteral("CLOCKS")},
        {QStringLiteral("clocks"), QStringLiteral("CLOCKS")},
        {QStringLiteral("/srv/data/Group Det.db"), QStringLiteral("GROUP DET")},
        {longName, QString(63, QLatin1Char('A')) + QStringLiteral("B")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TPLAInc::KeyTableName(c.name), c.key) << c.name.toStdString();
    }
}

// Building a TPLAInc with a null owner raises this error.
TEST(PLAIncTest, AnAllocatorNeedsAnOwner) {
    EXPECT_EQ(errorTextOf([] { TPLAInc allocator(nullptr); }),
              QStringLiteral("PLAInc.Create - Passed Owner is NIL."));
}

// One group table under each kind of database; the physical names differ, the data does not.
TEST_F(TATableTest, FindKeyWorksUnderEveryKindAndOnlyExactMatchesCount) {
    // "Odd" is of Unknown kind, so it reads "Group Det.db" from the folder, the same table as Std.
    addDatabase(QStringLiteral("Std"), QString());
    addDatabase(QStringLiteral("Odd"), QStringLiteral("mysql"));
    addDatabase(QStringLiteral("My"), QStringLiteral("MYSQL"));
    addDatabase(QStringLiteral("Ms"), QStringLiteral("MSSQL"), QStringLiteral("dbo."));
    const db::TableDefinition groups{{{QStringLiteral("GroupNo"), FieldType::Integer},
                                      {QStringLiteral("GroupName"), FieldType::String}},
                                     {QStringLiteral("GroupNo")},
                                     {}};
    const QList<QVariantList> rows{
        {1, QStringLiteral("Day")}, {4, QStringLiteral("Night")}, {12, QStringLiteral("Weekend")}};
    // One table with the same rows is made under each physical name that the kinds map "Group
    // Det.db" to.
    makeTable(QStringLiteral("Group Det.db"), groups, rows, QStringLiteral("Std"));
    makeTable(QStringLiteral("groupdet"), groups, rows, QStringLiteral("My"));
    makeTable(QStringLiteral("dbo.groupdet"), groups, rows, QStringLiteral("Ms"));

    // After a miss on key 5, the server kind is left on the next record (12), while the others are
    // left on the previous one (4).
    const struct {
        const char* database;
        qint64 afterMiss;  // where a search for the missing key 5 leaves the table
    } cases[] = {{"Std", 4}, {"Odd", 4}, {"My", 4}, {"Ms", 12}};
    for (const auto& c : cases) {
        auto table = unopened(QLatin1String(c.database));
        table->SetTableName(QStringLiteral("Group Det.db"));
        table->SetReadOnly(true);
        table->Open();
        // Each search is also checked for a hit or a miss on its own; key 40, past the last row,
        // misses as well.
        ASSERT_TRUE(table->FindKey({4})) << c.database;
        EXPECT_EQ(table->FieldByName(QStringLiteral("GroupName")).AsString(),
                  QStringLiteral("Night"));
        EXPECT_FALSE(table->FindKey({5})) << c.database;
        EXPECT_EQ(table->FieldByName(QStringLiteral("GroupNo")).AsInteger(), c.afterMiss)
            << c.database;
        EXPECT_FALSE(table->FindKey({40})) << c.database;
        ASSERT_TRUE(table->FindKey({1})) << c.database;
        // FindKey leaves the table in Browse.
        EXPECT_EQ(table->State(), db::DataSetState::Browse);
    }
}

// Keys, posts and the audit trail through the table component, on each backend.
class TATableBackendTest : public testing::QuelmDataBackendTest {};

// Append and Insert both take a key from dbinc as the record is created. Two records take 1 and 2,
// leave NextVal at 3 and show no prompt.
TEST_P(TATableBackendTest, NewRecordsTakeConsecutiveKeysFromTheKeyTable) {
    auto table = openTable(QStringLiteral("clocks"));
    table->Append();
    EXPECT_EQ(table->Fields(0).AsInteger(), 1);  // visible before the application fills it
    table->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Gate"));
    table->Post();
    table->Insert();
    table->Post();
    EXPECT_EQ(select(QStringLiteral("clocks.db"),
                     QStringLiteral("SELECT ClockNo FROM clocks ORDER BY ClockNo")),
              (QList<QVariantList>{{qint64{1}}, {qint64{2}}}));
    EXPECT_EQ(nextValue(QStringLiteral("CLOCKS")), 3);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// jobs has no row in dbinc, so Append leaves field 0 null and does not touch the CLOCKS counter.
TEST_P(TATableBackendTest, ATableWithoutAKeyRowGetsNoKey) {
    makeTable(QStringLiteral("jobs"), {{{QStringLiteral("JobNo"), FieldType::Integer},
                                        {QStringLiteral("Name"), FieldType::String}},
                                       {},
                                       {}});
    auto table = openTable(QStringLiteral("jobs"));
    table->Append();
    EXPECT_TRUE(table->Fields(0).IsNull());
    table->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Packing"));
    table->Post();
    EXPECT_EQ(table->RecordCount(), 1);
    EXPECT_EQ(nextValue(QStringLiteral("CLOCKS")), 1);
}

// With allocation turned off before Append, field 0 stays null and NextVal stays at 1.
TEST_P(TATableBackendTest, WithAllocationOffNoKeyIsTaken) {
    auto table = openTable(QStringLiteral("clocks"));
    table->SetAutoIncOn(false);
    table->Append();
    EXPECT_TRUE(table->Fields(0).IsNull());
    table->Cancel();
    EXPECT_EQ(nextValue(QStringLiteral("CLOCKS")), 1);
}

// A next value of -4 makes Append fail, and the table returns to Browse.
TEST_P(TATableBackendTest, ANegativeKeyFailsTheInsert) {
    execute(QStringLiteral("dbinc.db"), QStringLiteral("UPDATE dbinc SET NextVal = -4"));
    auto table = openTable(QStringLiteral("clocks"));
    EXPECT_EQ(errorTextOf([&] { table->Append(); }),
              QStringLiteral("TATable.DoOnNewRecord - Adding Record Failed"));
    EXPECT_EQ(table->State(), db::DataSetState::Browse);
}

// A second TTable in the same session opens dbinc exclusively, so the allocator cannot open it and
// asks instead. The Cancel answer fails the Append and adds no record.
TEST_P(TATableBackendTest, CancellingTheOpenPromptFailsTheInsert) {
    db::TTable held(session);  // the key table is held exclusively elsewhere
    held.SetDatabaseName(database());
    held.SetTableName(QStringLiteral("dbinc.db"));
    held.SetExclusive(true);
    held.Open();
    auto table = openTable(QStringLiteral("clocks"));
    messages.answerNext(MessageButton::Cancel);
    EXPECT_EQ(errorTextOf([&] { table->Append(); }),
              QStringLiteral("TATable.DoOnNewRecord - Adding Record Failed"));
    EXPECT_EQ(messages.texts(MessageKind::Warning),
              QStringList{QStringLiteral("PLAInc - Open DBInc Failed")});
    EXPECT_EQ(table->State(), db::DataSetState::Browse);
    EXPECT_EQ(table->RecordCount(), 0);
}

// Another table in the same session keeps the key row in edit. The prompt handler cancels that
// edit, so the scripted Retry finds the row free and takes key 1 after one busy warning.
TEST_P(TATableBackendTest, RetryingTheBusyPromptAfterTheRowIsFreedTakesTheKey) {
    db::TTable other(session);  // another user has the key row in edit
    other.SetDatabaseName(database());
    other.SetTableName(QStringLiteral("dbinc"));
    other.Open();
    other.Edit();
    messages.onShow([&other](const Message&) { other.Cancel(); });
    messages.answerNext(MessageButton::Retry);
    auto table = openTable(QStringLiteral("clocks"));
    table->Append();
    EXPECT_EQ(table->Fields(0).AsInteger(), 1);
    EXPECT_EQ(messages.texts(MessageKind::Warning),
              QStringList{QStringLiteral("PLAInc - Adding Record, System Tempararily Busy")});
    EXPECT_EQ(nextValue(QStringLiteral("CLOCKS")), 2);
}

// With audit capture both on and off, each Post, even one with nothing changed, leaves no unsaved
// changes behind.
TEST_P(TATableBackendTest, EveryPostIsWrittenToDiskAtOnce) {
    for (const bool capture : {true, false}) {
        audit.SetEnabled(capture);
        auto table = openTable(QStringLiteral("clocks"));
        table->Append();
        table->Post();
        EXPECT_FALSE(table->HasUnsavedChanges()) << capture;
        table->Edit();
        table->Post();  // nothing changed: still flushed
        EXPECT_FALSE(table->HasUnsavedChanges()) << capture;
    }
    // By contrast, a plain db::TTable still has unsaved changes after its Post.
    db::TTable plain(session);  // the plain engine table leaves it to the caller
    plain.SetDatabaseName(database());
    plain.SetTableName(QStringLiteral("clocks"));
    plain.Open();
    plain.Edit();
    plain.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x"));
    plain.Post();
    EXPECT_TRUE(plain.HasUnsavedChanges());
}

// The changes a user makes through the table component, as the audit table records them.
class AuditCaptureTest : public TATableBackendTest {
protected:
    // Keys start at 20, and rows 10 and 30 already exist, so each test has records on both sides
    // of a new key. The audit rows are written for user 2.
    void SetUp() override {
        TATableBackendTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        makeAuditTable();
        audit.SetAuditDatabase(database());
        audit.SetUserNo(2);
        execute(QStringLiteral("dbinc.db"), QStringLiteral("UPDATE dbinc SET NextVal = 20"));
        execute(
            QStringLiteral("clocks.db"),
            QStringLiteral("INSERT INTO clocks (ClockNo, Name, Active) VALUES (10, 'Office', 0)"));
        execute(
            QStringLiteral("clocks.db"),
            QStringLiteral("INSERT INTO clocks (ClockNo, Name, Active) VALUES (30, 'Yard', 1)"));
    }

    // Builds an expected audit row for user 2, in the column order of auditRows.
    static QVariantList row(int code, int recordNumber, const char* oldValue,
                            const char* newValue) {
        return {qint64{2}, qint64{code}, qint64{recordNumber}, QLatin1String(oldValue),
                QLatin1String(newValue)};
    }
};

// The new record takes key 20. Code 4500 is field 0 of clocks and 4501 field 1; Active, left null,
// is not reported. RecordNo is 2, matching key 20's place between 10 and 30.
TEST_P(AuditCaptureTest, ANewRecordReportsEveryFieldItLeavesFilled) {
    auto table = openTable(QStringLiteral("clocks.db"));
    table->Append();
    table->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Gate"));
    table->Post();
    EXPECT_EQ(auditRows(), (QList<QVariantList>{row(4500, 2, "", "20"), row(4501, 2, "", "Gate")}));
}

// Last is key 30. Only Name and Active, which changed, are reported, and the boolean is written as
// "True" and "False".
TEST_P(AuditCaptureTest, AnEditReportsTheFieldsThatChanged) {
    auto table = openTable(QStringLiteral("clocks"));
    table->Last();
    table->Edit();
    table->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Back yard"));
    table->FieldByName(QStringLiteral("Active")).SetAsBoolean(false);
    table->Post();
    EXPECT_EQ(auditRows(), (QList<QVariantList>{row(4501, 2, "Yard", "Back yard"),
                                                row(4502, 2, "True", "False")}));
}

// A cancelled edit, an edit posted with no change, and an appended record that was cancelled all
// leave no audit rows and nothing waiting.
TEST_P(AuditCaptureTest, CancelledAndUnchangedEditsReportNothing) {
    auto table = openTable(QStringLiteral("clocks"));
    table->Edit();
    table->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Changed"));
    table->Cancel();
    table->Edit();
    table->Post();
    table->Append();
    table->Cancel();
    table->Post();
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_EQ(audit.PendingCount(), 0);
}

// Deleting key 10, record 1, reports each filled field with its old value and an empty new value.
TEST_P(AuditCaptureTest, ADeleteReportsEveryFilledFieldAsEmptied) {
    auto table = openTable(QStringLiteral("clocks"));
    ASSERT_TRUE(table->FindKey({10}));
    table->Delete();
    EXPECT_EQ(auditRows(), (QList<QVariantList>{row(4500, 1, "10", ""), row(4501, 1, "Office", ""),
                                                row(4502, 1, "False", "")}));
}

TEST_P(AuditCaptureTest, WithCaptureOffNothingIsReported) {
    audit.SetEnabled(false);
    auto table = openTable(QStringLiteral("clocks"));
    table->Append();
    table->Post();
    table->Edit();
    table->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("New"));
    table->Post();
    table->Delete();
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_EQ(audit.PendingCount(), 0);
    // With capture off the key is still taken: the one Append moves NextVal from 20 to 21.
    EXPECT_EQ(nextValue(QStringLiteral("CLOCKS")), 21);
}

// tasks has no audit code, so its change is neither written nor kept waiting.
TEST_P(AuditCaptureTest, ChangesToUnauditedTablesAreNotKept) {
    makeTable(QStringLiteral("tasks"), {{{QStringLiteral("TaskNo"), FieldType::Integer}}, {}, {}});
    auto table = openTable(QStringLiteral("tasks"));
    table->Append();
    table->Fields(0).SetAsInteger(5);
    table->Post();
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_EQ(audit.PendingCount(), 0);
}

// Each suite is instantiated once per backend.
QUELM_ON_BOTH_BACKENDS(TATableBackendTest);
QUELM_ON_BOTH_BACKENDS(AuditCaptureTest);

// A Boolean field reads as its value, so 2 reads true there. Integer and String fields read true
// only for 1, and null reads false in every field type.
TEST(FieldAsBooleanTest, BooleansAsTheyAreOtherFieldsTrueOnlyForOne) {
    db::Session session;
    QTemporaryDir folder;
    db::createTable(session, folder.path(), QStringLiteral("flags"),
                    {{{QStringLiteral("B"), FieldType::Boolean},
                      {QStringLiteral("I"), FieldType::Integer},
                      {QStringLiteral("S"), FieldType::String}},
                     {},
                     {}});
    ScriptedMessageSeam messages;
    TTATable table(session, messages);
    table.SetDatabaseName(folder.path());
    table.SetTableName(QStringLiteral("flags"));
    // The temporary folder has no key table, so allocation is turned off.
    table.SetAutoIncOn(false);
    table.Open();
    table.Append();
    const struct {
        QVariant value;
        bool boolean;
        bool integer;
        bool text;
    } cases[] = {
        {QVariant(1), true, true, true},
        {QVariant(0), false, false, false},
        {QVariant(2), true, false, false},
        {QVariant(), false, false, false},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            table.Fields(i).SetValue(c.value);
        }
        EXPECT_EQ(FieldAsBoolean(table.Fields(0)), c.boolean) << c.value.toString().toStdString();
        EXPECT_EQ(FieldAsBoolean(table.Fields(1)), c.integer) << c.value.toString().toStdString();
        EXPECT_EQ(FieldAsBoolean(table.Fields(2)), c.text) << c.value.toString().toStdString();
    }
    // Discards the appended record.
    table.Cancel();
}

}  // namespace
}  // namespace quelm::data
