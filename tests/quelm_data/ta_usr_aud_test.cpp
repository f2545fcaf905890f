/*
 * Tests TTAUserAudit. AuditCode maps a table name and field index to a code, and -1 means the
 * table is not audited. UserAudit() returns one shared instance with fixed defaults. AddChange
 * writes a row to usraud once the trail has an audit database and a user number; until then, or
 * while the table cannot be written, it keeps the change waiting, and the next successful store
 * writes the waiting changes after its own. Values are cut to 55 characters before they are
 * compared, and an audit object writes what it can of its waiting changes when it ends.
 */
#include "platform/db/table.h"
#include "tests/platform/db/database_address.h"
#include "tests/quelm_data/quelm_data_fixture.h"

#include <QDateTime>

namespace quelm::data {
namespace {

// The folder, the extension and the case of the name are ignored. Each audited table has a base
// code: clocks is 4500, so field 3 gives 4503, and emdetail field 499 gives 11999. Names that only
// start like an audited one, such as TASKLIST, and names with no table part give -1.
TEST(AuditCodeTest, TablesHaveTheirBaseCodePlusTheFieldIndex) {
    const struct {
        const char* table;
        int field;
        int code;
    } cases[] = {
        {"Clocks.db", 3, 4503},
        {"C:\\Quelm\\Data\\CLOCKS.DB", 3, 4503},
        {"/srv/quelm/data/clocks", 0, 4500},
        {"SYSYEAR", 0, 21000},
        {"abscodes.db", 0, 500},
        {"CLKSTAT", 0, 3500},
        {"CLKLST", 0, 4000},
        {"groupnm.db", 2, 14502},
        {"emdetail", 499, 11999},
        {"TASKS", 0, -1},
        {"TASKLIST.db", 1, -1},
        {"TASKSTOR", 0, -1},
        {"UAUD", 0, -1},
        {"payroll.db", 0, -1},
        {"", 0, -1},
        {"C:\\Data\\", 0, -1},
        // Cut to 32 characters before the extension is looked for.
        {"CLOCKSXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.db", 0, -1},
        {"/a/very/long/folder/name/that/goes/on/and/on/clocks.db", 1, 4501},
    };
    // The long clocks path still gives 4501 because the folder is dropped before the 32-character
    // cut, while the long CLOCKSXXX name is cut before its extension is found and so matches
    // nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(TTAUserAudit::AuditCode(QLatin1String(c.table), c.field), c.code) << c.table;
    }
}

// Both calls return the same object, which starts enabled, with user -1 and no audit database.
TEST(UserAuditInstanceTest, TheProgramHasOneAuditTrailCapturingByDefault) {
    EXPECT_EQ(&UserAudit(), &UserAudit());
    EXPECT_TRUE(UserAudit().Enabled());
    EXPECT_EQ(UserAudit().UserNo(), -1);
    EXPECT_TRUE(UserAudit().AuditDatabase().isEmpty());
}

class UserAuditTest : public testing::QuelmDataBackendTest {
protected:
    void SetUp() override {
        QuelmDataTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Creates the usraud table that AddChange writes to.
        makeAuditTable();
    }

    // A change is written only when both of these are set.
    void enableWriting() {
        audit.SetAuditDatabase(database());
        audit.SetUserNo(7);
    }
};

// The row holds user 7, code 4501 (clocks field 1), record number 3, and the old and new values.
TEST_P(UserAuditTest, AChangeIsWrittenAsARowAttributedToTheUser) {
    enableWriting();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_TRUE(audit.AddChange(QStringLiteral("clocks.db"), 1, 3, QStringLiteral("Gate"),
                                QStringLiteral("Yard")));
    EXPECT_EQ(auditRows(), (QList<QVariantList>{{qint64{7}, qint64{4501}, qint64{3},
                                                 QStringLiteral("Gate"), QStringLiteral("Yard")}}));
    // Reads ChangedAt, field 0 of the only row, through a plain table, because auditRows leaves it
    // out.
    db::TTable rows(session);
    rows.SetDatabaseName(database());
    rows.SetTableName(QStringLiteral("usraud"));
    rows.Open();
    const QDateTime written = rows.Fields(0).AsDateTime();
    // The write time must fall between one second before the call and one second after it.
    EXPECT_GE(written, before);
    EXPECT_LE(written, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(audit.PendingCount(), 0);
}

// The last case differs only at character 56, so once both values are cut to 55 characters they
// are equal and the change counts as unchanged.
TEST_P(UserAuditTest, UnauditedTablesAndUnchangedValuesAreNotRecorded) {
    enableWriting();
    const QString long55 = QString(55, QLatin1Char('x'));
    const struct {
        const char* table;
        QString oldValue;
        QString newValue;
    } cases[] = {
        {"tasks.db", QStringLiteral("a"), QStringLiteral("b")},
        {"uaud", QStringLiteral("a"), QStringLiteral("b")},
        {"clocks", QStringLiteral("same"), QStringLiteral("same")},
        {"clocks", long55 + QStringLiteral("1"), long55 + QStringLiteral("2")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(audit.AddChange(QLatin1String(c.table), 0, 1, c.oldValue, c.newValue))
            << c.table;
    }
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_EQ(audit.PendingCount(), 0);
}

// A value of 60 characters and one of 255 are both stored as their first 55 characters.
TEST_P(UserAuditTest, ValuesAreCutTo55Characters) {
    enableWriting();
    const QString oldValue = QString(60, QLatin1Char('o'));
    const QString newValue = QString(255, QLatin1Char('n'));
    EXPECT_TRUE(audit.AddChange(QStringLiteral("clocks"), 1, 1, oldValue, newValue));
    EXPECT_EQ(auditRows().at(0).at(3), QVariant(oldValue.left(55)));
    EXPECT_EQ(auditRows().at(0).at(4), QVariant(newValue.left(55)));
}

// Capture off makes AddChange return false without writing or keeping the change.
TEST_P(UserAuditTest, WithCaptureOffNothingIsRecorded) {
    enableWriting();
    audit.SetEnabled(false);
    EXPECT_FALSE(
        audit.AddChange(QStringLiteral("clocks"), 1, 1, QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_EQ(audit.PendingCount(), 0);
}

// Changes wait while there is no audit database or no user; the next change that can be written
// goes first and the waiting ones follow it, oldest first.
TEST_P(UserAuditTest, WaitingChangesAreWrittenAfterTheNextSuccessfulStore) {
    // With no audit database, the change waits.
    EXPECT_FALSE(audit.AddChange(QStringLiteral("clocks"), 0, 1, QString(), QStringLiteral("1")));
    audit.SetAuditDatabase(database());
    // With an audit database but no user, this change waits too.
    EXPECT_FALSE(audit.AddChange(QStringLiteral("clocks"), 1, 1, QString(), QStringLiteral("A")));
    EXPECT_EQ(audit.PendingCount(), 2);
    EXPECT_TRUE(auditRows().isEmpty());
    audit.SetUserNo(3);
    // Now both are set, so this change is written first, and then the two waiting ones follow in
    // the order they were added.
    EXPECT_TRUE(audit.AddChange(QStringLiteral("sysyear"), 0, 9, QStringLiteral("2023"),
                                QStringLiteral("2024")));
    EXPECT_EQ(audit.PendingCount(), 0);
    EXPECT_EQ(
        auditRows(),
        (QList<QVariantList>{
            {qint64{3}, qint64{21000}, qint64{9}, QStringLiteral("2023"), QStringLiteral("2024")},
            {qint64{3}, qint64{4500}, qint64{1}, QString(), QStringLiteral("1")},
            {qint64{3}, qint64{4501}, qint64{1}, QString(), QStringLiteral("A")}}));
}

// usraud is held exclusively, so the store fails, the change waits, and no message is shown.
TEST_P(UserAuditTest, AnAuditTableThatCannotBeWrittenKeepsTheChangeWaiting) {
    enableWriting();
    db::TTable held(session);
    held.SetDatabaseName(database());
    held.SetTableName(QStringLiteral("usraud"));
    held.SetExclusive(true);
    held.Open();
    EXPECT_FALSE(
        audit.AddChange(QStringLiteral("clocks"), 1, 1, QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(audit.PendingCount(), 1);
    held.Close();
    // Once the table is closed, this change is written and the waiting one follows it, giving two
    // rows.
    EXPECT_TRUE(
        audit.AddChange(QStringLiteral("clocks"), 2, 1, QStringLiteral("c"), QStringLiteral("d")));
    EXPECT_EQ(auditRows().size(), 2);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// The audit database points at a folder with no usraud, so the change stays waiting.
TEST_P(UserAuditTest, AMissingAuditTableKeepsChangesWaiting) {
    enableWriting();
    audit.SetAuditDatabase(path(QStringLiteral("elsewhere")));
    EXPECT_FALSE(
        audit.AddChange(QStringLiteral("clocks"), 1, 1, QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(audit.PendingCount(), 1);
}

// When ending goes out of scope, its waiting change is written under user 5, which was set only
// after the change was added; the user in force at write time is the one recorded.
TEST_P(UserAuditTest, TheEndOfTheAuditTrailWritesWhatItCanOfTheWaitingChanges) {
    {
        TTAUserAudit ending;
        // ending has a session of its own, so the server database must be registered in it under
        // the same name.
        db::testing::addDatabaseOfAddress(ending.session(), databaseAddress());
        ending.SetAuditDatabase(database());
        EXPECT_FALSE(ending.AddChange(QStringLiteral("clocks"), 1, 1, QStringLiteral("a"),
                                      QStringLiteral("b")));
        ending.SetUserNo(5);
    }
    EXPECT_EQ(auditRows(), (QList<QVariantList>{{qint64{5}, qint64{4501}, qint64{1},
                                                 QStringLiteral("a"), QStringLiteral("b")}}));
    {
        // dropping never had an audit database, so its waiting change is lost when it ends and
        // usraud still has one row.
        TTAUserAudit dropping;  // no audit database: its change is dropped at the end
        EXPECT_FALSE(dropping.AddChange(QStringLiteral("clocks"), 1, 1, QStringLiteral("c"),
                                        QStringLiteral("d")));
    }
    EXPECT_EQ(auditRows().size(), 1);
}

// Instantiates UserAuditTest once per backend.
QUELM_ON_BOTH_BACKENDS(UserAuditTest);

}  // namespace
}  // namespace quelm::data
