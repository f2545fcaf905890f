/*
 * Tests TTable, a record-at-a-time cursor over a table in a data folder or on a server. It covers
 * opening, browsing in index order, key and range searches, edits, inserts, deletes, locks and
 * events. For every test, SetUp builds the clocks table with three records stored out of key order
 * and points the member table at it without opening it, so each test can change settings first.
 * openDailyRates builds a second, two-field indexed table for the export's searches and opens it
 * read only in rates. Most checks compare what the cursor reports with a direct select of the
 * stored rows. EventTable overrides the event hooks to record the order of events.
 */
#include "platform/db/table.h"
#include "platform/db/engine_error.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace quelm::db {
namespace {

// Three clocks, stored out of key order so that the file order, the primary index and the
// name index all differ.
class TableTest : public testing::BackendTest {
protected:
    // Stored order 30, 10, 20. The primary order is 10, 20, 30 and the ByName order (Canteen,
    // Gate, Office) is 20, 30, 10. Record 20 has no Started, LastSeen or Rate, and record 10 has
    // no LastSeen.
    void SetUp() override {
        DataFolderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Dates and times are given in their stored text form; the cursor converts them when read.
        makeTable(
            QStringLiteral("clocks"),
            {{{QStringLiteral("ClockNo"), FieldType::Integer},
              {QStringLiteral("Name"), FieldType::String},
              {QStringLiteral("Started"), FieldType::Date},
              {QStringLiteral("LastSeen"), FieldType::DateTime},
              {QStringLiteral("Active"), FieldType::Boolean},
              {QStringLiteral("Rate"), FieldType::Float}},
             {QStringLiteral("ClockNo")},
             {{QStringLiteral("ByName"), {QStringLiteral("Name")}}}},
            {{30, QStringLiteral("Gate"), QStringLiteral("2023-03-01"),
              QStringLiteral("2023-03-01 08:00:00"), 1, 1.5},
             {10, QStringLiteral("Office"), QStringLiteral("2021-01-15"), QVariant(), 0, 2.25},
             {20, QStringLiteral("Canteen"), QVariant(), QVariant(), 1, QVariant()}});
        table.SetDatabaseName(database());
        table.SetTableName(QStringLiteral("clocks"));
    }

    // Reads the key of the current record, so it is only meaningful on an open table that has a
    // record.
    qint64 clockNo() { return table.FieldByName(QStringLiteral("ClockNo")).AsInteger(); }

    // Next on the last record sets Eof but leaves the cursor there, so the last key is added once
    // and the loop then stops.
    QList<qint64> walkForward() {
        QList<qint64> seen;
        for (table.First(); !table.Eof(); table.Next()) {
            seen.append(clockNo());
        }
        return seen;
    }

    // Mirrors walkForward, with Prior before the first record setting Bof.
    QList<qint64> walkBackward() {
        QList<qint64> seen;
        for (table.Last(); !table.Bof(); table.Prior()) {
            seen.append(clockNo());
        }
        return seen;
    }

    // Daily records by employee and date, as the export reads them, opened read only on the
    // index of both.
    void openDailyRates(const QList<QVariantList>& rows) {
        // No primary key, and one index on employee and date, so the same key can repeat. The rows
        // go in the order given, which differs from index order.
        makeTable(QStringLiteral("dlyrates.db"),
                  {{{QStringLiteral("EmployeeRef"), FieldType::Integer},
                    {QStringLiteral("ClockingDate"), FieldType::Date},
                    {QStringLiteral("Rate1"), FieldType::Integer}},
                   {},
                   {{QStringLiteral("EmpRef"),
                     {QStringLiteral("EmployeeRef"), QStringLiteral("ClockingDate")}}}},
                  rows);
        rates.SetDatabaseName(database());
        rates.SetTableName(QStringLiteral("dlyrates.db"));
        // FindKey, ReadKeyRange and ReadStoredKeyRanges all work on this index.
        rates.SetIndexName(QStringLiteral("EmpRef"));
        rates.SetReadOnly(true);
        rates.Open();
    }

    TTable table{session};
    TTable rates{session};
};

TEST_P(TableTest, OpensTheFileNamedWithDotDbAndReadsEveryFieldType) {
    table.Open();
    // Fields are numbered from 0 in the order they were declared.
    ASSERT_EQ(table.FieldCount(), 6);
    EXPECT_EQ(table.Fields(1).FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(table.RecordCount(), 3);
    ASSERT_TRUE(table.FindKey({30}));
    EXPECT_EQ(table.Fields(1).AsString(), QStringLiteral("Gate"));
    // "started" finds Started, so field names match without regard to letter case.
    EXPECT_EQ(table.FieldByName(QStringLiteral("started")).AsDate(), QDate(2023, 3, 1));
    EXPECT_EQ(table.FieldByName(QStringLiteral("LastSeen")).AsDateTime(),
              QDateTime(QDate(2023, 3, 1), QTime(8, 0)));
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Active")).AsBoolean());
    EXPECT_DOUBLE_EQ(table.FieldByName(QStringLiteral("Rate")).AsFloat(), 1.5);
    // A float reads back as its shortest text, 1.5 as "1.5".
    EXPECT_EQ(table.FieldByName(QStringLiteral("Rate")).AsString(), QStringLiteral("1.5"));
    ASSERT_TRUE(table.FindKey({20}));
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Started")).IsNull());
    EXPECT_EQ(table.FieldByName(QStringLiteral("Started")).AsString(), QString());
    // A null field reads as an empty string and as zero.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Rate")).AsFloat(), 0.0);
    EXPECT_EQ(table.FindField(QStringLiteral("Missing")), nullptr);
    // try/catch rather than EXPECT_THROW, so that the code and the message can both be checked.
    try {
        table.FieldByName(QStringLiteral("Missing"));
        ADD_FAILURE();
    } catch (const EngineError& error) {
        EXPECT_EQ(error.code(), EngineErrorCode::FieldNotFound);
        EXPECT_EQ(error.text(), QStringLiteral("Field 'Missing' not found."));
    }
}

TEST_P(TableTest, AMissingTableIsAnEngineError) {
    table.SetTableName(QStringLiteral("nothere.db"));
    // A failed open leaves the table inactive, and Exists is false for a name with no table.
    EXPECT_EQ(testing::failureCodeOf([&] { table.Open(); }), EngineErrorCode::TableNotFound);
    EXPECT_FALSE(table.Active());
    EXPECT_FALSE(table.Exists());
    // The name with ".db" finds the same table as "clocks".
    table.SetTableName(QStringLiteral("clocks.db"));
    EXPECT_TRUE(table.Exists());
}

// In a folder shared with a group, a table one user makes and the lock file its first open makes
// serve the whole group, whatever that user's umask.
TEST_P(TableTest, ANewTableAndItsLockFileAreSharedLikeTheFolder) {
    if (onServer()) {
        GTEST_SKIP() << "A server's tables are no files of the folder.";
    }
    // Keeps the permission bits and the setuid, setgid and sticky bits, and drops the file type.
    const auto modeOf = [](const QString& file) {
        struct stat status {};
        ::stat(QFile::encodeName(file).constData(), &status);
        return status.st_mode & 07777;
    };
    // 02770 lets the owner and group do anything, gives others nothing, and sets the setgid bit.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 02770), 0);
    // A umask of 077 would strip every group bit from an ordinary new file, so 0660 below shows
    // that the engine set the mode itself.
    const mode_t saved = ::umask(077);
    makeTable(QStringLiteral("shared"), {{{QStringLiteral("No"), FieldType::Integer}}, {}, {}});
    table.SetTableName(QStringLiteral("shared"));
    // The first open makes the lock file beside the table.
    table.Open();
    ::umask(saved);
    // 0660 is read and write for owner and group only; the files do not get the folder's setgid
    // bit.
    EXPECT_EQ(modeOf(folder() + QStringLiteral("/shared.db")), 0660u);
    EXPECT_EQ(modeOf(folder() + QStringLiteral("/shared.db.lck")), 0660u);
}

TEST_P(TableTest, BrowsesInTheOrderOfTheCurrentIndex) {
    makeTable(QStringLiteral("unkeyed"),
              {{{QStringLiteral("ClockNo"), FieldType::Integer}}, {}, {}}, {{3}, {1}, {2}});
    const struct {
        const char* table;
        const char* index;
        QList<qint64> order;
    } cases[] = {
        {"clocks", "", {10, 20, 30}},
        {"clocks", "ByName", {20, 30, 10}},
        {"unkeyed", "", {3, 1, 2}},  // no index: the order the records were added in
    };
    for (const auto& c : cases) {
        // Closing first is needed because SetTableName throws on an open table.
        table.Close();
        table.SetTableName(QLatin1String(c.table));
        table.SetIndexName(QLatin1String(c.index));
        table.Open();
        EXPECT_EQ(walkForward(), c.order) << c.table << " " << c.index;
        // The backward walk must give exactly the forward order reversed.
        QList<qint64> reversed(c.order.rbegin(), c.order.rend());
        EXPECT_EQ(walkBackward(), reversed) << c.table << " " << c.index;
    }
}

TEST_P(TableTest, EndFlagsAndRecordNumbersFollowTheCursor) {
    table.Open();
    EXPECT_TRUE(table.Bof());
    EXPECT_FALSE(table.Eof());
    // Open lands on the first record; RecNo counts from 1.
    EXPECT_EQ(table.RecNo(), 1);
    table.Next();
    table.Next();
    EXPECT_EQ(clockNo(), 30);
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_FALSE(table.Eof());
    table.Next();  // past the last record: the cursor stays on it
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(clockNo(), 30);
    // Prior from the Eof position goes to the record before the last one, 20, which is RecNo 2.
    table.Prior();
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.RecNo(), 2);
    // Switching index while open keeps record 20 current; Canteen is first by name, so its RecNo
    // becomes 1.
    table.SetIndexName(QStringLiteral("ByName"));  // the record keeps its place in the new order
    EXPECT_EQ(clockNo(), 20);
    EXPECT_EQ(table.RecNo(), 1);
}

TEST_P(TableTest, AnEmptyTableIsAtBothEnds) {
    makeTable(QStringLiteral("empty"), {{{QStringLiteral("No"), FieldType::Integer}}, {}, {}});
    table.SetTableName(QStringLiteral("empty"));
    table.Open();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Bof());
    EXPECT_TRUE(table.Eof());
    // With no record, RecNo is -1, fields read null and Delete throws.
    EXPECT_EQ(table.RecNo(), -1);
    EXPECT_TRUE(table.Fields(0).IsNull());
    EXPECT_THROW(table.Delete(), EngineError);
}

TEST_P(TableTest, FindKeySearchesTheCurrentIndexAndStaysPutOnAMiss) {
    table.Open();
    ASSERT_TRUE(table.FindKey({20}));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Canteen"));
    // 20 is second in the primary order.
    EXPECT_EQ(table.RecNo(), 2);
    // A miss returns false and leaves the cursor on 20.
    EXPECT_FALSE(table.FindKey({25}));
    EXPECT_EQ(clockNo(), 20);
    table.SetIndexName(QStringLiteral("ByName"));
    // Under ByName the key value is a name.
    ASSERT_TRUE(table.FindKey({QStringLiteral("Office")}));
    EXPECT_EQ(clockNo(), 10);
    EXPECT_FALSE(table.FindKey({QStringLiteral("office")}));  // exact, letter case included
    // More values than the index has fields is an error, not a miss.
    EXPECT_THROW(table.FindKey({QStringLiteral("Office"), 1}), EngineError);
}

// As the export reads daily records: several records per key, found by a full or partial key,
// then walked while the key stays the same.
TEST_P(TableTest, FindKeyOnATwoFieldIndexFindsTheFirstOfEqualKeys) {
    openDailyRates({{7, QStringLiteral("2024-01-03"), 100},
                    {7, QStringLiteral("2024-01-02"), 200},
                    {8, QStringLiteral("2024-01-02"), 400},
                    {7, QStringLiteral("2024-01-02"), 300}});
    // Two records have key 7 and 2024-01-02. FindKey lands on the first of them, and the walk adds
    // 200 + 300 = 500, then stops at the 2024-01-03 record.
    ASSERT_TRUE(rates.FindKey({7, QDate(2024, 1, 2)}));
    qint64 total = 0;
    while (!rates.Eof() && rates.FieldByName(QStringLiteral("EmployeeRef")).AsInteger() == 7 &&
           rates.FieldByName(QStringLiteral("ClockingDate")).AsDate() == QDate(2024, 1, 2)) {
        total += rates.FieldByName(QStringLiteral("Rate1")).AsInteger();
        rates.Next();
    }
    EXPECT_EQ(total, 500);
    // A partial key matches on the first index field only, which finds employee 8.
    ASSERT_TRUE(rates.FindKey({8}));
    EXPECT_EQ(rates.FieldByName(QStringLiteral("Rate1")).AsInteger(), 400);
    EXPECT_FALSE(rates.FindKey({7, QDate(2024, 1, 4)}));
}

// The export's faster way to the same records: one search per employee and range of dates.
TEST_P(TableTest, ReadKeyRangeGivesTheRecordsOfOneKeyBetweenTwoValuesInIndexOrder) {
    openDailyRates({{7, QStringLiteral("2024-01-04"), 100},
                    {7, QStringLiteral("2024-01-02"), 200},
                    {8, QStringLiteral("2024-01-02"), 400},
                    {7, QStringLiteral("2024-01-01"), 50},
                    {7, QStringLiteral("2024-01-02"), 300},
                    {7, QStringLiteral("2024-01-05"), 600}});
    // Sets the cursor so that the later check can show that range reads leave it in place.
    ASSERT_TRUE(rates.FindKey({8}));
    // The callback gets each record's stored values in field order, so dates arrive as their
    // stored text.
    const auto read = [&](const QVariant& employee, const QDate& low, const QDate& high) {
        QList<QVariantList> seen;
        rates.ReadKeyRange({employee}, low, high, [&](const std::vector<QVariant>& stored) {
            seen.append(QVariantList(stored.begin(), stored.end()));
        });
        return seen;
    };
    // Bounds are inclusive on the date field: Jan 2 (200, 300) and Jan 4 (100) are in, while Jan 1
    // (50) and Jan 5 (600) are out.
    const QList<QVariantList> range = read(7, QDate(2024, 1, 2), QDate(2024, 1, 4));
    EXPECT_EQ(range, (QList<QVariantList>{{7, QStringLiteral("2024-01-02"), 200},
                                          {7, QStringLiteral("2024-01-02"), 300},
                                          {7, QStringLiteral("2024-01-04"), 100}}));
    // The same search again, through the statement kept for it; then one that finds nothing.
    EXPECT_EQ(read(7, QDate(2024, 1, 2), QDate(2024, 1, 4)), range);
    // No record of employee 7 has Jan 3, and a low bound above the high bound finds nothing.
    EXPECT_TRUE(read(7, QDate(2024, 1, 3), QDate(2024, 1, 3)).isEmpty());
    EXPECT_TRUE(read(7, QDate(2024, 1, 5), QDate(2024, 1, 1)).isEmpty());
    // Employee 8 has only one record, Jan 2.
    EXPECT_EQ(read(8, QDate(2024, 1, 1), QDate(2024, 1, 31)).size(), 1);
    // The cursor stayed where the key search put it.
    EXPECT_EQ(rates.FieldByName(QStringLiteral("Rate1")).AsInteger(), 400);
    // The range's field is the one after the equal keys; there must be one.
    EXPECT_THROW(
        rates.ReadKeyRange({7, QDate(2024, 1, 2)}, 1, 2, [](const std::vector<QVariant>&) {}),
        EngineError);
}

// The ranges of many keys in one statement, for reading ahead: the records of the keys given,
// whatever their order and repeats, in index order; numbers as bounds of a date field find what
// a file sorts there (none on a server, whose dates are text).
TEST_P(TableTest, ReadStoredKeyRangesGivesTheRangeOfEveryKeyInIndexOrder) {
    openDailyRates({{9, QStringLiteral("2024-01-02"), 900},
                    {7, QStringLiteral("2024-01-04"), 100},
                    {8, QStringLiteral("2024-01-02"), 400},
                    {7, QStringLiteral("2024-01-01"), 50},
                    {7, QStringLiteral("2024-01-02"), 300},
                    {8, QStringLiteral("2024-01-09"), 800},
                    {7, QStringLiteral("2024-01-02 08:00:00"), 200}});
    ASSERT_TRUE(rates.FindKey({9}));
    const auto read = [&](const QVariantList& keys, const QVariant& low, const QVariant& high) {
        QList<qint64> seen;
        rates.ReadStoredKeyRanges(keys, low, high, [&](const std::vector<QVariant>& stored) {
            seen.append(stored[2].toLongLong());
        });
        return seen;
    };
    // The bounds are compared as text. "~" sorts after digits and the space, so any value starting
    // "2024-01-04" is at or below high, and "2024-01-02 08:00:00" is at or above low.
    const QString low = QStringLiteral("2024-01-02");
    const QString high = QStringLiteral("2024-01-04~");
    // 11 has no records, and the repeated 7 gives its records once. Employee 7 gives 300, 200, 100
    // and employee 8 gives 400; Jan 1 (50) and Jan 9 (800) fall outside the bounds.
    EXPECT_EQ(read({8, 7, 11, 7}, low, high), (QList<qint64>{300, 200, 100, 400}));
    EXPECT_EQ(read({8, 9}, low, high), (QList<qint64>{400, 900}));
    EXPECT_TRUE(read({}, low, high).isEmpty());
    // Swapped bounds give nothing.
    EXPECT_TRUE(read({7}, high, low).isEmpty());
    // In SQLite a number sorts before any text, so a range between two numbers holds none of the
    // text dates. The test expects none on the server either.
    EXPECT_TRUE(read({7, 8}, 0.0, 1e6).isEmpty());
    EXPECT_EQ(rates.onServer(), onServer());
    // The cursor stayed where the key search put it.
    EXPECT_EQ(rates.FieldByName(QStringLiteral("Rate1")).AsInteger(), 900);
    // The range is on the second field of the index; there must be one.
    rates.SetIndexName(QString());
    EXPECT_THROW(read({7}, low, high), EngineError);
}

TEST_P(TableTest, GotoNearestMovesToTheFirstRecordAtOrAfterTheKey) {
    table.Open();
    const struct {
        int key;
        qint64 expected;
    } cases[] = {{20, 20}, {15, 20}, {5, 10}, {99, 30}};
    for (const auto& c : cases) {
        table.SetKey();
        // SetKey switches the fields to a key buffer. IndexFields(0) is ClockNo under the primary
        // index, and GotoNearest goes back to Browse.
        EXPECT_EQ(table.State(), DataSetState::SetKey);
        table.IndexFields(0).SetAsInteger(c.key);
        EXPECT_EQ(table.IndexFields(0).AsInteger(), c.key);
        table.GotoNearest();
        EXPECT_EQ(table.State(), DataSetState::Browse);
        EXPECT_EQ(clockNo(), c.expected) << c.key;
    }
}

TEST_P(TableTest, LocateMatchesFieldValuesExactly) {
    table.Open();
    // The fields are named in one string, split at semicolons, with one value for each field in
    // the same order.
    ASSERT_TRUE(table.Locate(QStringLiteral("Name;Active"), {QStringLiteral("Gate"), true}));
    EXPECT_EQ(clockNo(), 30);
    EXPECT_FALSE(table.Locate(QStringLiteral("Name;Active"), {QStringLiteral("Gate"), false}));
    // Matching is case-exact, and a miss leaves the cursor on the last match.
    EXPECT_FALSE(table.Locate(QStringLiteral("Name"), {QStringLiteral("gate")}));
    EXPECT_EQ(clockNo(), 30);
    // A null QVariant matches only a null field, here record 20's Started.
    ASSERT_TRUE(table.Locate(QStringLiteral("Started"), {QVariant()}));  // a blank field
    EXPECT_EQ(clockNo(), 20);
}

TEST_P(TableTest, EditAndPostWritesTheFileInItsStoredForm) {
    table.Open();
    ASSERT_TRUE(table.FindKey({20}));
    table.Edit();
    EXPECT_EQ(table.State(), DataSetState::Edit);
    // The day/month/year text is taken as a date and stored as "2024-02-29".
    table.FieldByName(QStringLiteral("Started")).SetAsString(QStringLiteral("29/02/2024"));
    table.FieldByName(QStringLiteral("LastSeen"))
        .SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(6, 30, 15)));
    table.FieldByName(QStringLiteral("Active")).SetAsBoolean(false);
    table.FieldByName(QStringLiteral("Rate")).SetAsFloat(0.75);
    table.Post();
    EXPECT_EQ(table.State(), DataSetState::Browse);
    // The direct select shows the stored form: date and time as text, the boolean as 0, the float
    // as it is.
    EXPECT_EQ(select(QStringLiteral("clocks.db"),
                     QStringLiteral("SELECT Started, LastSeen, Active, Rate FROM clocks WHERE "
                                    "ClockNo = 20")),
              (QList<QVariantList>{{QStringLiteral("2024-02-29"),
                                    QStringLiteral("2024-03-01 06:30:15"), qint64{0}, 0.75}}));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Started")).AsDate(), QDate(2024, 2, 29));
}

TEST_P(TableTest, AppendedRecordsTakeTheirPlaceInTheIndexAndKeepColumnDefaults) {
    // Replaces the fixture's table with one made by plain SQL. Active has a column default of 1,
    // and both records store 0.
    execute(QStringLiteral("clocks.db"), QStringLiteral("DROP TABLE clocks"));
    // A table another program made, with its own primary key; on a server it needs the rowid.
    execute(QStringLiteral("clocks.db"),
            onServer() ? QStringLiteral("CREATE TABLE clocks (rowid BIGINT NOT NULL AUTO_INCREMENT "
                                        "UNIQUE, ClockNo BIGINT PRIMARY KEY, Name TEXT, Active "
                                        "TINYINT NOT NULL DEFAULT 1 COMMENT 'BOOLEAN')")
                       : QStringLiteral("CREATE TABLE clocks (ClockNo INTEGER PRIMARY KEY, Name "
                                        "TEXT, Active BOOLEAN NOT NULL DEFAULT 1)"));
    execute(QStringLiteral("clocks.db"),
            QStringLiteral("INSERT INTO clocks (ClockNo, Name, Active) VALUES (10, 'A', 0)"));
    execute(QStringLiteral("clocks.db"),
            QStringLiteral("INSERT INTO clocks (ClockNo, Name, Active) VALUES (30, 'C', 0)"));
    table.Open();
    table.Append();
    EXPECT_EQ(table.State(), DataSetState::Insert);
    // A record being appended has no place yet, so RecNo is -1.
    EXPECT_EQ(table.RecNo(), -1);
    table.FieldByName(QStringLiteral("ClockNo")).SetAsInteger(20);
    table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("B"));
    // Active was never set, so the insert leaves it to the column default. After Post the new
    // record sits at RecNo 2, between 10 and 30.
    table.Post();
    EXPECT_EQ(clockNo(), 20);
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Active")).AsBoolean());
    EXPECT_EQ(table.RecordCount(), 3);
}

TEST_P(TableTest, AppendRecordsAddsThemAllInTheirStoredFormOrNoneOfThem) {
    table.Open();
    table.First();
    // Values go in field order. QDate, QDateTime and bool are turned into the stored text and 0/1
    // shown below.
    table.AppendRecords({{40, QStringLiteral("Yard"), QDate(2024, 2, 29),
                          QDateTime(QDate(2024, 3, 1), QTime(6, 30)), true, 0.5},
                         {5, QStringLiteral("Dock"), QVariant(), QVariant(), false, QVariant()}});
    // The cursor stays on the record it was on, and the batch counts as an unsaved change.
    EXPECT_EQ(clockNo(), 10);
    EXPECT_TRUE(table.HasUnsavedChanges());
    EXPECT_EQ(
        select(QStringLiteral("clocks.db"),
               QStringLiteral("SELECT ClockNo, Name, Started, LastSeen, Active, Rate FROM "
                              "clocks WHERE ClockNo IN (5, 40) ORDER BY ClockNo")),
        (QList<QVariantList>{
            {qint64{5}, QStringLiteral("Dock"), QVariant(), QVariant(), qint64{0}, QVariant()},
            {qint64{40}, QStringLiteral("Yard"), QStringLiteral("2024-02-29"),
             QStringLiteral("2024-03-01 06:30:00"), qint64{1}, 0.5}}));
    // Both new records appear in key order, 5 first and 40 last.
    EXPECT_EQ(walkForward(), (QList<qint64>{5, 10, 20, 30, 40}));

    // A duplicate key, or a record of the wrong length, after a good one.
    for (const QVariantList& bad :
         {QVariantList{10, QStringLiteral("Again"), QVariant(), QVariant(), false, QVariant()},
          QVariantList{60}}) {
        // Any failure code passes. The count staying at 5 shows that record 50, though valid, was
        // not added either.
        EXPECT_TRUE(testing::failureCodeOf([&] {
            table.AppendRecords(
                {{50, QStringLiteral("Lost"), QVariant(), QVariant(), false, QVariant()}, bad});
        }));
        EXPECT_EQ(table.RecordCount(), 5);
    }
}

TEST_P(TableTest, ADuplicateKeyIsAKeyViolationAndTheRecordStaysInInsert) {
    table.Open();
    table.Insert();
    table.FieldByName(QStringLiteral("ClockNo")).SetAsInteger(10);
    // The failed Post keeps the new record in Insert, so its key can be corrected and posted
    // again.
    EXPECT_EQ(testing::failureCodeOf([&] { table.Post(); }), EngineErrorCode::KeyViolation);
    EXPECT_EQ(table.State(), DataSetState::Insert);
    table.FieldByName(QStringLiteral("ClockNo")).SetAsInteger(11);
    table.Post();
    EXPECT_EQ(table.RecordCount(), 4);
}

TEST_P(TableTest, CancelDiscardsTheEditOrTheNewRecord) {
    table.Open();
    table.Edit();
    table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Changed"));
    table.Cancel();
    EXPECT_EQ(table.State(), DataSetState::Browse);
    // Cancel brings back the name read from the file.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Office"));
    table.Append();
    table.FieldByName(QStringLiteral("ClockNo")).SetAsInteger(40);
    table.Cancel();
    // Cancelling an append goes back to the record that was current before it and adds nothing.
    EXPECT_EQ(clockNo(), 10);
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(select(QStringLiteral("clocks.db"),
                     QStringLiteral("SELECT Name FROM clocks WHERE ClockNo = 10")),
              (QList<QVariantList>{{QStringLiteral("Office")}}));
}

TEST_P(TableTest, MovingAwayPostsAChangedRecordAndCancelsAnUntouchedOne) {
    table.Open();
    table.Edit();
    table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Front office"));
    // Moving with a changed field posts the change before the move.
    table.Next();
    EXPECT_EQ(table.State(), DataSetState::Browse);
    table.Edit();
    // This edit changed nothing, so moving away cancels it; the select shows only the first
    // change.
    table.First();
    EXPECT_EQ(select(QStringLiteral("clocks.db"),
                     QStringLiteral("SELECT ClockNo, Name FROM clocks ORDER BY ClockNo")),
              (QList<QVariantList>{{qint64{10}, QStringLiteral("Front office")},
                                   {qint64{20}, QStringLiteral("Canteen")},
                                   {qint64{30}, QStringLiteral("Gate")}}));
}

TEST_P(TableTest, AfterADeleteTheFollowingRecordBecomesCurrent) {
    const struct {
        int deleted;
        qint64 current;
        bool eof;
    } cases[] = {{10, 20, false}, {20, 30, false}, {30, 20, true}};
    for (const auto& c : cases) {
        table.Open();
        ASSERT_TRUE(table.FindKey({c.deleted}));
        table.Delete();
        EXPECT_EQ(clockNo(), c.current) << c.deleted;
        EXPECT_EQ(table.Eof(), c.eof) << c.deleted;
        EXPECT_EQ(table.RecordCount(), 2);
        // Putting the record back and closing gives every case the same three records.
        table.Append();  // put it back for the next case
        table.FieldByName(QStringLiteral("ClockNo")).SetAsInteger(c.deleted);
        table.Post();
        table.Close();
    }
}

// The clean-up loop an upgrade runs: delete some records while walking the table.
TEST_P(TableTest, DeletingWhileWalkingVisitsEveryRecordOnce) {
    table.Open();
    QList<qint64> visited;
    table.First();
    while (!table.Eof()) {
        visited.append(clockNo());
        // Delete itself moves to the next record, so Next is called only for a kept record.
        if (clockNo() >= 20) {
            table.Delete();
        } else {
            table.Next();
        }
    }
    // After 20 is deleted, 30 becomes current; deleting 30, the last, goes back to 10 with Eof
    // set, and that ends the loop.
    EXPECT_EQ(visited, (QList<qint64>{10, 20, 30}));
    EXPECT_EQ(select(QStringLiteral("clocks.db"), QStringLiteral("SELECT ClockNo FROM clocks")),
              (QList<QVariantList>{{qint64{10}}}));
    table.Delete();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Eof());
}

TEST_P(TableTest, EditReadsWhatAnotherProgramPostedMeanwhile) {
    table.Open();
    ASSERT_TRUE(table.FindKey({10}));
    execute(QStringLiteral("clocks.db"),
            QStringLiteral("UPDATE clocks SET Rate = 9.5 WHERE ClockNo = 10"));
    // Edit reads the record again from storage, so the other program's Rate is shown and kept by
    // the Post below.
    table.Edit();
    EXPECT_DOUBLE_EQ(table.FieldByName(QStringLiteral("Rate")).AsFloat(), 9.5);
    table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Reception"));
    table.Post();
    EXPECT_EQ(select(QStringLiteral("clocks.db"),
                     QStringLiteral("SELECT Name, Rate FROM clocks WHERE ClockNo = 10")),
              (QList<QVariantList>{{QStringLiteral("Reception"), 9.5}}));
}

TEST_P(TableTest, ARecordAnotherProgramDeletedWhileBrowsedIsSteppedOverAndCannotBeEdited) {
    table.Open();
    ASSERT_TRUE(table.FindKey({20}));
    execute(QStringLiteral("clocks.db"), QStringLiteral("DELETE FROM clocks WHERE ClockNo = 20"));
    // Edit finds the record gone and stays in Browse.
    EXPECT_EQ(testing::failureCodeOf([&] { table.Edit(); }), EngineErrorCode::RecordDeleted);
    EXPECT_EQ(table.State(), DataSetState::Browse);
    // Next and Prior start from the place the deleted record had in the order.
    table.Next();  // from the place the record had
    EXPECT_EQ(clockNo(), 30);
    table.Prior();
    EXPECT_EQ(clockNo(), 10);
    EXPECT_EQ(walkForward(), (QList<qint64>{10, 30}));
}

TEST_P(TableTest, ARecordAnotherProgramDeletedWhileInEditCannotBePostedButCanBeCancelled) {
    if (onServer()) {
        GTEST_SKIP() << "On a server the record in edit holds a row lock: "
                        "ARecordInEditOnAServerCannotBeDeletedByAnotherProgram";
    }
    table.Open();
    ASSERT_TRUE(table.FindKey({20}));
    table.Edit();
    table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Kitchen"));
    execute(QStringLiteral("clocks.db"), QStringLiteral("DELETE FROM clocks WHERE ClockNo = 20"));
    // Post fails, but the edit is kept so that it can be cancelled.
    EXPECT_EQ(testing::failureCodeOf([&] { table.Post(); }), EngineErrorCode::RecordDeleted);
    EXPECT_EQ(table.State(), DataSetState::Edit);  // the change is still there to cancel
    table.Cancel();
    EXPECT_EQ(walkForward(), (QList<qint64>{10, 30}));
    EXPECT_EQ(select(QStringLiteral("clocks.db"), QStringLiteral("SELECT count(*) FROM clocks")),
              (QList<QVariantList>{{qint64{2}}}));
}

// Where a folder's record lock binds only this engine, a server's row lock binds every program.
TEST_P(TableTest, ARecordInEditOnAServerCannotBeDeletedByAnotherProgram) {
    if (!onServer()) {
        GTEST_SKIP() << "A folder's record lock binds only programs of this engine.";
    }
    table.Open();
    ASSERT_TRUE(table.FindKey({20}));
    table.Edit();
    table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Kitchen"));
    // The outside DELETE waits for the row lock that the edit holds, gives up after one second and
    // fails, so the Post below still finds its record.
    EXPECT_TRUE(testing::failureCodeOf([&] {
        execute(QStringLiteral("clocks.db"),
                QStringLiteral("SET STATEMENT innodb_lock_wait_timeout = 1 FOR DELETE FROM clocks "
                               "WHERE ClockNo = 20"));
    }));
    table.Post();
    EXPECT_EQ(select(QStringLiteral("clocks.db"),
                     QStringLiteral("SELECT Name FROM clocks WHERE ClockNo = 20")),
              (QList<QVariantList>{{QStringLiteral("Kitchen")}}));
}

TEST_P(TableTest, CloseDropsAPendingEditOrInsertAndEndsTheRecordLock) {
    const struct {
        const char* name;
        void (TTable::*start)();
    } cases[] = {{"edit", &TTable::Edit}, {"insert", &TTable::Append}};
    const auto stored = [&] {
        return select(QStringLiteral("clocks.db"),
                      QStringLiteral("SELECT ClockNo, Name FROM clocks ORDER BY ClockNo"));
    };
    const QList<QVariantList> before = stored();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool cancelled = false;
        table.SetAfterCancel([&](TTable&) { cancelled = true; });
        table.Open();
        (table.*c.start)();
        table.FieldByName(QStringLiteral("ClockNo")).SetAsInteger(40);
        table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Dropped"));
        // Close neither posts nor runs the AfterCancel handler, and the stored rows are unchanged.
        table.Close();
        EXPECT_FALSE(table.Active());
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(stored(), before);
        // The record is free for another edit at once.
        TTable other(session);
        other.SetDatabaseName(database());
        other.SetTableName(QStringLiteral("clocks"));
        other.Open();
        // The new TTable can edit record 10 at once, so Close freed the record lock.
        EXPECT_NO_THROW(other.Edit());
        other.Cancel();
    }
}

TEST_P(TableTest, RecordsAnotherProgramAddedAreFoundAndWalked) {
    table.Open();
    // Next means the cursor has already read the order before the insert.
    table.Next();  // the order has been read
    execute(QStringLiteral("clocks.db"),
            QStringLiteral("INSERT INTO clocks (ClockNo, Name) VALUES (15, 'Yard')"));
    // The key search still finds the new record, and its place, RecNo 2, is in the current order.
    ASSERT_TRUE(table.FindKey({15}));
    EXPECT_EQ(table.RecNo(), 2);
    table.Next();
    EXPECT_EQ(clockNo(), 20);
}

TEST_P(TableTest, FieldsChangeOnlyInEditOrInsert) {
    table.Open();
    // Fields can only be set in Edit or Insert; in Browse this fails with InvalidState.
    EXPECT_EQ(testing::failureCodeOf([&] { table.Fields(1).SetAsString(QStringLiteral("x")); }),
              EngineErrorCode::InvalidState);
    // The table name cannot change while the table is open.
    EXPECT_THROW(table.SetTableName(QStringLiteral("other")), EngineError);
}

TEST_P(TableTest, AReadOnlyTableRefusesEveryChange) {
    table.SetReadOnly(true);
    table.Open();
    // Each change is refused with ReadOnly before it starts.
    for (auto change : {&TTable::Edit, &TTable::Append, &TTable::Delete}) {
        EXPECT_EQ(testing::failureCodeOf([&] { (table.*change)(); }), EngineErrorCode::ReadOnly);
    }
}

TEST_P(TableTest, APostIsCommittedAtOnceAndSaveChangesMakesItDurable) {
    table.Open();
    EXPECT_FALSE(table.HasUnsavedChanges());
    table.Edit();
    table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Lobby"));
    table.Post();
    // The Post is already in the file, as the select shows. It stays counted as unsaved until
    // SaveChanges.
    EXPECT_TRUE(table.HasUnsavedChanges());
    EXPECT_EQ(select(QStringLiteral("clocks.db"),
                     QStringLiteral("SELECT Name FROM clocks WHERE ClockNo = 10")),
              (QList<QVariantList>{{QStringLiteral("Lobby")}}));
    table.SaveChanges();
    EXPECT_FALSE(table.HasUnsavedChanges());
}

// Records which events ran, in order, as the table component's descendants see them.
class EventTable : public TTable {
public:
    using TTable::TTable;
    // The events run, in order, with the record number where the event reports one.
    QStringList events;
    // Makes the new-record event throw before it sets the key.
    bool failNewRecord = false;

protected:
    void DoOnNewRecord() override {
        events.append(QStringLiteral("new"));
        if (failNewRecord) {
            throw EngineError(EngineErrorCode::General, QStringLiteral("no key"));
        }
        // Setting the key here makes it visible as soon as Append returns.
        FieldByName(QStringLiteral("ClockNo")).SetAsInteger(99);
        // The base call runs the application's handler, so an override that skipped it would not
        // run that handler.
        TTable::DoOnNewRecord();
    }
    void DoAfterEdit() override {
        events.append(QStringLiteral("edit"));
        TTable::DoAfterEdit();
    }
    void DoBeforeDelete() override {
        // RecNo is read before the delete, while the record is still current.
        events.append(QStringLiteral("before delete %1").arg(RecNo()));
        TTable::DoBeforeDelete();
    }
    void DoAfterDelete() override {
        events.append(QStringLiteral("after delete"));
        TTable::DoAfterDelete();
    }
    void DoAfterPost() override {
        events.append(QStringLiteral("post %1").arg(RecNo()));
        TTable::DoAfterPost();
    }
    void DoAfterCancel() override {
        events.append(QStringLiteral("cancel"));
        TTable::DoAfterCancel();
    }
};

TEST_P(TableTest, EventsRunAroundEachChange) {
    EventTable events(session);
    events.SetDatabaseName(database());
    events.SetTableName(QStringLiteral("clocks"));
    // The application's handlers run where a descendant calls the base event.
    QStringList handled;
    const auto handler = [&handled](const char* name) {
        return [&handled, name](TTable&) { handled.append(QLatin1String(name)); };
    };
    events.SetOnNewRecord(handler("new"));
    events.SetAfterEdit(handler("edit"));
    events.SetBeforeDelete(handler("before delete"));
    events.SetAfterDelete(handler("after delete"));
    events.SetAfterPost(handler("post"));
    events.SetAfterCancel(handler("cancel"));
    events.Open();
    events.Append();
    // DoOnNewRecord ran during Append, so the key is set before any Post.
    EXPECT_EQ(events.FieldByName(QStringLiteral("ClockNo")).AsInteger(), 99);
    events.Post();
    events.Edit();
    events.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("New"));
    events.Post();
    events.Edit();
    events.Cancel();
    events.Delete();
    // Key 99 sorts after 30, so the new record is 4th. It keeps that place for the edit, the
    // cancel and the delete.
    EXPECT_EQ(
        events.events,
        (QStringList{QStringLiteral("new"), QStringLiteral("post 4"), QStringLiteral("edit"),
                     QStringLiteral("post 4"), QStringLiteral("edit"), QStringLiteral("cancel"),
                     QStringLiteral("before delete 4"), QStringLiteral("after delete")}));
    // Every override calls the base event, so the handlers see the same sequence, without the
    // numbers.
    EXPECT_EQ(handled,
              (QStringList{QStringLiteral("new"), QStringLiteral("post"), QStringLiteral("edit"),
                           QStringLiteral("post"), QStringLiteral("edit"), QStringLiteral("cancel"),
                           QStringLiteral("before delete"), QStringLiteral("after delete")}));
}

TEST_P(TableTest, AFailingNewRecordEventAbandonsTheInsert) {
    EventTable events(session);
    events.SetDatabaseName(database());
    events.SetTableName(QStringLiteral("clocks"));
    events.failNewRecord = true;
    events.Open();
    // The throw from the new-record event ends the insert, and the table goes back to Browse.
    EXPECT_THROW(events.Append(), EngineError);
    EXPECT_EQ(events.State(), DataSetState::Browse);
    // With no record in Insert, this Post adds nothing, so the count stays at 3.
    events.Post();
    EXPECT_EQ(events.RecordCount(), 3);
}

// Runs the TableTest tests on both backends.
QUELM_ON_BOTH_BACKENDS(TableTest);

}  // namespace
}  // namespace quelm::db
