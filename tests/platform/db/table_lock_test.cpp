#include "platform/db/engine_error.h"
#include "platform/db/table.h"
#include "tests/platform/db/data_folder_fixture.h"

namespace quelm::db {
namespace {

class TableLockTest : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        makeTable(QStringLiteral("dbinc"),
                  {{{QStringLiteral("Name"), FieldType::String},
                    {QStringLiteral("Field"), FieldType::Integer},
                    {QStringLiteral("NextVal"), FieldType::Integer}},
                   {QStringLiteral("Name")},
                   {}},
                  {{QStringLiteral("CLOCKS"), 0, 1}, {QStringLiteral("JOBS"), 0, 1}});
    }

    std::unique_ptr<TTable> table(bool exclusive = false) {
        auto opened = std::make_unique<TTable>(session);
        opened->SetDatabaseName(folder());
        opened->SetTableName(QStringLiteral("dbinc.db"));
        opened->SetExclusive(exclusive);
        return opened;
    }

    static EngineErrorCode failureOf(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const EngineError& error) {
            return error.code();
        }
        return EngineErrorCode::General;
    }
};

// Two opens in one program exclude each other exactly as two programs do.
TEST_F(TableLockTest, AnExclusiveOpenAndAnyOtherOpenExcludeEachOther) {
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
            EXPECT_EQ(failureOf([&] { second->Open(); }), EngineErrorCode::TableBusy)
                << c.firstExclusive << c.secondExclusive;
            EXPECT_FALSE(second->Active());
        }
        second->Close();
        first->Close();
        EXPECT_NO_THROW(table(true)->Open());  // closing ends the locks
    }
}

TEST_F(TableLockTest, ARecordInEditIsLockedUntilPostOrCancel) {
    auto first = table();
    auto second = table();
    first->Open();
    second->Open();
    first->Edit();
    EXPECT_EQ(failureOf([&] { second->Edit(); }), EngineErrorCode::RecordLocked);
    EXPECT_EQ(failureOf([&] { second->Delete(); }), EngineErrorCode::RecordLocked);
    EXPECT_EQ(second->State(), DataSetState::Browse);
    ASSERT_TRUE(second->FindKey({QStringLiteral("JOBS")}));
    EXPECT_NO_THROW(second->Edit());  // other records are free
    second->Cancel();
    ASSERT_TRUE(second->FindKey({QStringLiteral("CLOCKS")}));
    first->FieldByName(QStringLiteral("NextVal")).SetAsInteger(2);
    first->Post();
    second->Edit();
    EXPECT_EQ(second->FieldByName(QStringLiteral("NextVal")).AsInteger(), 2);
    EXPECT_EQ(failureOf([&] { first->Edit(); }), EngineErrorCode::RecordLocked);
    second->Cancel();
    EXPECT_NO_THROW(first->Edit());
}

TEST_F(TableLockTest, AnotherProgramsOpenKeepsAnExclusiveOpenOut) {
    testing::HeldTable held(folder(), QStringLiteral("dbinc"), QStringLiteral("open"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    EXPECT_EQ(failureOf([&] { table(true)->Open(); }), EngineErrorCode::TableBusy);
    EXPECT_NO_THROW(table()->Open());
}

TEST_F(TableLockTest, AnotherProgramsExclusiveOpenKeepsEveryOpenOut) {
    testing::HeldTable held(folder(), QStringLiteral("dbinc"), QStringLiteral("exclusive"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    EXPECT_EQ(failureOf([&] { table()->Open(); }), EngineErrorCode::TableBusy);
}

TEST_F(TableLockTest, AnExclusiveOpenFailsInTheOtherProgramToo) {
    auto mine = table(true);
    mine->Open();
    testing::HeldTable held(folder(), QStringLiteral("dbinc"), QStringLiteral("open"));
    EXPECT_FALSE(held.isReady());
    EXPECT_TRUE(held.errorText().contains(QLatin1String("exclusively")));
}

TEST_F(TableLockTest, AnotherProgramsEditLocksThatRecordUntilItsCancel) {
    testing::HeldTable held(folder(), QStringLiteral("dbinc"), QStringLiteral("edit"),
                            QStringLiteral("CLOCKS"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    auto mine = table();
    mine->Open();
    ASSERT_TRUE(mine->FindKey({QStringLiteral("CLOCKS")}));
    EXPECT_EQ(failureOf([&] { mine->Edit(); }), EngineErrorCode::RecordLocked);
    ASSERT_TRUE(held.release());
    EXPECT_NO_THROW(mine->Edit());
}

TEST_F(TableLockTest, LocksEndWithTheProgramThatHeldThem) {
    testing::HeldTable held(folder(), QStringLiteral("dbinc"), QStringLiteral("edit"),
                            QStringLiteral("CLOCKS"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    held.kill();
    auto mine = table(true);
    EXPECT_NO_THROW(mine->Open());
    EXPECT_NO_THROW(mine->Edit());
}

}  // namespace
}  // namespace quelm::db
