/*
 * Checks that opens of the dbinc key table, and edits of its records, shut each other out as
 * locks. It covers two TTable objects in this program and a testing::HeldTable that holds the
 * table from another program. The fixture's table() only builds an unopened TTable, so each test
 * picks the order of its opens, edits and closes. HeldTable takes one of the modes "open",
 * "exclusive" or "edit", and keeps it until release() or kill(). Each test runs on both backends.
 */
#include "platform/db/engine_error.h"
#include "platform/db/table.h"
#include "tests/platform/db/data_folder_fixture.h"

namespace quelm::db {
namespace {

class TableLockTest : public testing::BackendTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A skipped backend gets no tables, and the test body is not run.
        if (IsSkipped()) {
            return;
        }
        // Two keyed records, so that one can be held in edit while the other is shown to stay
        // free.
        makeKeyTable({QStringLiteral("CLOCKS"), QStringLiteral("JOBS")});
    }

    // Each call gives a new, unopened TTable on the same table, so several can be open at once.
    // The caller owns it, and the lock ends when the object closes or is destroyed.
    std::unique_ptr<TTable> table(bool exclusive = false) {
        auto opened = std::make_unique<TTable>(session);
        opened->SetDatabaseName(database());
        // The name is resolved by tableNameIn for the current database, so both backends open the
        // table that HeldTable names "dbinc".
        opened->SetTableName(tableNameIn(database(), QStringLiteral("dbinc.db")));
        opened->SetExclusive(exclusive);
        return opened;
    }
};

// Two opens in one program exclude each other exactly as two programs do.
TEST_P(TableLockTest, AnExclusiveOpenAndAnyOtherOpenExcludeEachOther) {
    // Only two shared opens can exist together; an exclusive open on either side makes the second
    // open fail with TableBusy.
    const struct {
        bool firstExclusive;
        bool secondExclusive;
        bool secondOpens;
    } cases[] = {
        {false, false, true}, {false, true, false}, {true, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        auto first = table(c.firstExclusive);
        first->Open();
        auto second = table(c.secondExclusive);
        if (c.secondOpens) {
            EXPECT_NO_THROW(second->Open());
        } else {
            EXPECT_EQ(testing::failureCodeOf([&] { second->Open(); }), EngineErrorCode::TableBusy)
                << c.firstExclusive << c.secondExclusive;
            // A refused open leaves the table inactive, and the Close below is still called on it.
            EXPECT_FALSE(second->Active());
        }
        second->Close();
        first->Close();
        // An exclusive open succeeds only when no other open is left, so this shows that both
        // Close calls freed the table.
        EXPECT_NO_THROW(table(true)->Open());  // closing ends the locks
    }
}

TEST_P(TableLockTest, ARecordInEditIsLockedUntilPostOrCancel) {
    auto first = table();
    auto second = table();
    first->Open();
    second->Open();
    first->Edit();
    // Both Edit and Delete need the record lock that first holds, and neither failure changes
    // second's state.
    EXPECT_EQ(testing::failureCodeOf([&] { second->Edit(); }), EngineErrorCode::RecordLocked);
    EXPECT_EQ(testing::failureCodeOf([&] { second->Delete(); }), EngineErrorCode::RecordLocked);
    EXPECT_EQ(second->State(), DataSetState::Browse);
    // The lock covers one record only; moving to JOBS lets second edit.
    ASSERT_TRUE(second->FindKey({QStringLiteral("JOBS")}));
    EXPECT_NO_THROW(second->Edit());  // other records are free
    second->Cancel();
    ASSERT_TRUE(second->FindKey({QStringLiteral("CLOCKS")}));
    first->FieldByName(QStringLiteral("NextVal")).SetAsInteger(2);
    first->Post();
    // Once first has posted, second takes the lock and reads the value first wrote (2), not the
    // one it read at open.
    second->Edit();
    EXPECT_EQ(second->FieldByName(QStringLiteral("NextVal")).AsInteger(), 2);
    // The lock now belongs to second, so first is refused until second cancels.
    EXPECT_EQ(testing::failureCodeOf([&] { first->Edit(); }), EngineErrorCode::RecordLocked);
    second->Cancel();
    EXPECT_NO_THROW(first->Edit());
}

TEST_P(TableLockTest, AnotherProgramsOpenKeepsAnExclusiveOpenOut) {
    testing::HeldTable held(databaseAddress(), QStringLiteral("dbinc"), QStringLiteral("open"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    EXPECT_EQ(testing::failureCodeOf([&] { table(true)->Open(); }), EngineErrorCode::TableBusy);
    EXPECT_NO_THROW(table()->Open());
}

TEST_P(TableLockTest, AnotherProgramsExclusiveOpenKeepsEveryOpenOut) {
    testing::HeldTable held(databaseAddress(), QStringLiteral("dbinc"),
                            QStringLiteral("exclusive"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    EXPECT_EQ(testing::failureCodeOf([&] { table()->Open(); }), EngineErrorCode::TableBusy);
}

TEST_P(TableLockTest, AnExclusiveOpenFailsInTheOtherProgramToo) {
    auto mine = table(true);
    mine->Open();
    testing::HeldTable held(databaseAddress(), QStringLiteral("dbinc"), QStringLiteral("open"));
    EXPECT_FALSE(held.isReady());
    EXPECT_TRUE(held.errorText().contains(QLatin1String("exclusively")));
}

TEST_P(TableLockTest, AnotherProgramsEditLocksThatRecordUntilItsCancel) {
    testing::HeldTable held(databaseAddress(), QStringLiteral("dbinc"), QStringLiteral("edit"),
                            QStringLiteral("CLOCKS"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    auto mine = table();
    mine->Open();
    ASSERT_TRUE(mine->FindKey({QStringLiteral("CLOCKS")}));
    EXPECT_EQ(testing::failureCodeOf([&] { mine->Edit(); }), EngineErrorCode::RecordLocked);
    ASSERT_TRUE(held.release());
    EXPECT_NO_THROW(mine->Edit());
}

// A program killed without any clean-up of its own leaves its table and record free at once.
TEST_P(TableLockTest, LocksEndWithTheProgramThatHeldThem) {
    // An exclusive hold needs no key; an edit hold locks the CLOCKS record, and holding an edit
    // also keeps the table open.
    const struct {
        const char* mode;
        const char* key;
    } cases[] = {{"exclusive", ""}, {"edit", "CLOCKS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        testing::HeldTable held(databaseAddress(), QStringLiteral("dbinc"), QLatin1String(c.mode),
                                QLatin1String(c.key));
        ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
        auto mine = table(true);
        // An exclusive open is refused while the held table is open in either mode.
        EXPECT_EQ(testing::failureCodeOf([&] { mine->Open(); }), EngineErrorCode::TableBusy);
        // The held program dies without releasing anything, so the open, the edit and the Cancel
        // below show that every lock ended with it.
        held.kill();
        EXPECT_NO_THROW(mine->Open());
        ASSERT_TRUE(mine->FindKey({QStringLiteral("CLOCKS")}));
        EXPECT_NO_THROW(mine->Edit());
        mine->Cancel();
    }
}

QUELM_ON_BOTH_BACKENDS(TableLockTest);

}  // namespace
}  // namespace quelm::db
