/*
 * Tests Query: SQL with bound parameters over the tables of one database, a result that does not
 * follow later changes, read-only fields, and failures raised as EngineErrors. Further cases apply
 * only to folders: exclusive table locks, the ten-table limit and table passwords. QueryTest
 * builds emdetail and groupnm and points the shared query at the fixture's database. references
 * walks the result from First to Eof, and QueryBackendTest runs its cases on both backends.
 */
#include "platform/db/query.h"
#include "platform/db/engine_error.h"
#include "platform/db/table.h"
#include "tests/platform/db/data_folder_fixture.h"

namespace quelm::db {
namespace {

class QueryTest : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A skipped test makes no tables.
        if (IsSkipped()) {
            return;
        }
        // The rows are inserted in the order 5, 2, 9, 3 with groups 4, 1, 12 and 7. groupnm holds
        // only groups 1 and 4, so a join matches EmployeeRef 5 and 2 alone.
        makeTable(QStringLiteral("emdetail"),
                  {{{QStringLiteral("EmployeeRef"), FieldType::Integer},
                    {QStringLiteral("EmployeeNo"), FieldType::String},
                    {QStringLiteral("GroupNo"), FieldType::Integer}},
                   {},
                   {{QStringLiteral("ByGroup"), {QStringLiteral("GroupNo")}}}},
                  {{5, QStringLiteral("E5"), 4},
                   {2, QStringLiteral("E2"), 1},
                   {9, QStringLiteral("E9"), 12},
                   {3, QStringLiteral("E3"), 7}});
        makeTable(QStringLiteral("groupnm.db"),
                  {{{QStringLiteral("GroupNo"), FieldType::Integer},
                    {QStringLiteral("GroupName"), FieldType::String}},
                   {QStringLiteral("GroupNo")},
                   {}},
                  {{1, QStringLiteral("Day")}, {4, QStringLiteral("Night")}});
        query.SetDatabaseName(database());
    }

    // Leaves the cursor at Eof, so callers move it again before reading a field.
    QList<qint64> references() {
        QList<qint64> seen;
        for (query.First(); !query.Eof(); query.Next()) {
            seen.append(query.FieldByName(QStringLiteral("EmployeeRef")).AsInteger());
        }
        return seen;
    }

    Query query{session};
};

// The cases whose SQL a server runs as a folder's own engine does.
class QueryBackendTest : public testing::OnBothBackends<QueryTest> {};

// Ordering by rowid gives insertion order. Groups 1, 4 and 12 match references 5, 2 and 9, and
// reference 3 (group 7) is left out.
TEST_P(QueryBackendTest, SelectsWithBoundValuesInNaturalOrder) {
    query.SetSQL(
        QStringLiteral("select * from emdetail where GroupNo in (?, ?, ?) order by rowid"));
    query.SetParams({1, 4, 12});
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(references(), (QList<qint64>{5, 2, 9}));
    ASSERT_EQ(query.FieldCount(), 3);
    EXPECT_EQ(query.Fields(1).DataType(), FieldType::String);
    query.Last();
    EXPECT_EQ(query.FieldByName(QStringLiteral("EmployeeNo")).AsString(), QStringLiteral("E9"));
    EXPECT_EQ(query.RecNo(), 3);
    // The fields of a query are read-only, so setting one throws.
    EXPECT_THROW(query.Fields(0).SetAsInteger(1), EngineError);
}

// The text is bound and compared literally with EmployeeNo. No row matches, so the result is
// empty.
TEST_P(QueryBackendTest, AValueNeverBecomesPartOfTheSql) {
    query.SetSQL(QStringLiteral("select * from emdetail where EmployeeNo = ?"));
    query.SetParams({QStringLiteral("E2' or '1'='1")});
    query.Open();
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_TRUE(query.Eof());
}

// Ordered by EmployeeRef, the join gives 2 (Day) and then 5 (Night).
TEST_P(QueryBackendTest, JoinsTablesOfTheDatabase) {
    query.SetSQL(
        QStringLiteral("select e.EmployeeRef, g.GroupName from emdetail e join "
                       "groupnm g on g.GroupNo = e.GroupNo order by e.EmployeeRef"));
    query.Open();
    EXPECT_EQ(references(), (QList<qint64>{2, 5}));
    query.First();
    EXPECT_EQ(query.FieldByName(QStringLiteral("GroupName")).AsString(), QStringLiteral("Day"));
}

// The rows are taken at Open, so deleting every row through another connection leaves all four
// references readable.
TEST_P(QueryBackendTest, TheSnapshotDoesNotChangeWithTheTable) {
    query.SetSQL(QStringLiteral("select * from emdetail order by rowid"));
    query.Open();
    execute(QStringLiteral("emdetail.db"), QStringLiteral("DELETE FROM emdetail"));
    EXPECT_EQ(references(), (QList<qint64>{5, 2, 9, 3}));
}

// Each failed Open leaves the query inactive. A missing table gives TableNotFound, and a statement
// cut short gives General.
TEST_P(QueryBackendTest, FailuresAreEngineErrors) {
    const struct {
        const char* sql;
        EngineErrorCode code;
    } cases[] = {
        {"select * from missing", EngineErrorCode::TableNotFound},
        {"select * from emdetail where", EngineErrorCode::General},
    };
    for (const auto& c : cases) {
        query.SetSQL(QLatin1String(c.sql));
        try {
            query.Open();
            ADD_FAILURE() << c.sql;
        } catch (const EngineError& error) {
            EXPECT_EQ(error.code(), c.code) << c.sql << ": " << error.what();
        }
        EXPECT_FALSE(query.Active());
    }
}

QUELM_ON_BOTH_BACKENDS(QueryBackendTest);

// Folder only: a server query takes no table lock, has no limit of tables and checks no table
// password (data-folder.md, "Tables on a database server").
TEST_F(QueryTest, ATableHeldExclusivelyCannotBeQueried) {
    // While another table holds emdetail exclusively, the query's Open fails with TableBusy.
    TTable held(session);
    held.SetDatabaseName(folder());
    held.SetTableName(QStringLiteral("emdetail"));
    held.SetExclusive(true);
    held.Open();
    query.SetSQL(QStringLiteral("select * from emdetail"));
    EXPECT_EQ(testing::failureCodeOf([&] { query.Open(); }), EngineErrorCode::TableBusy);
    held.Close();
    query.Open();
    EXPECT_EQ(query.RecordCount(), 4);
    // The query stays active, yet an exclusive open succeeds, so an open query holds no lock.
    TTable exclusive(session);  // a finished query holds nothing
    exclusive.SetDatabaseName(folder());
    exclusive.SetTableName(QStringLiteral("emdetail"));
    exclusive.SetExclusive(true);
    EXPECT_NO_THROW(exclusive.Open());
}

// Eleven one-row tables t1 to t11 are made. A cross join of ten of them counts 1 × … × 1 = 1 row;
// eleven are refused with this exact text, and the query stays inactive.
TEST_F(QueryTest, AtMostTenTablesTakePartInOneQuery) {
    QStringList tables;
    for (int number = 1; number <= 11; ++number) {
        tables.append(QStringLiteral("t%1").arg(number));
        makeTable(tables.last(), {{{QStringLiteral("N"), FieldType::Integer}}, {}, {}}, {{number}});
    }
    const auto joinOf = [&](qsizetype count) {
        return QStringLiteral("select count(*) from ") +
               tables.first(count).join(QStringLiteral(", "));
    };
    query.SetSQL(joinOf(10));
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 1);
    query.SetSQL(joinOf(11));
    try {
        query.Open();
        ADD_FAILURE() << "eleven tables were queried";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("A query may use at most 10 tables."));
    }
    EXPECT_FALSE(query.Active());
}

// A query needs the table's password in the session, as a TTable does.
TEST_F(QueryTest, AProtectedTableNeedsThePasswordToo) {
    protectTable(path(QStringLiteral("data/groupnm.db")), QStringLiteral("pw"),
                 quelm::testing::kTestHashIterations);
    query.SetSQL(QStringLiteral("select * from groupnm"));
    EXPECT_THROW(query.Open(), EngineError);
    session.AddPassword(QStringLiteral("pw"));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
}

}  // namespace
}  // namespace quelm::db
