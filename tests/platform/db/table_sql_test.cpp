/*
 * Compares the exact text that the table_sql builders give for SELECT, INSERT, UPDATE, DELETE,
 * ATTACH, CREATE TABLE and CREATE INDEX. Both SQL dialects are covered. In every case names are in
 * double quotes, values are ? placeholders, and rowid settles ties in each ORDER BY. A second test
 * shows that a name holding a double quote cannot close the quoted name early.
 */
#include "platform/db/table_sql.h"

#include <gtest/gtest.h>

namespace quelm::db {
namespace {

// Used both as the key fields and as the column list of the statements.
const QStringList kKey{QStringLiteral("Year"), QStringLiteral("Start")};

TEST(TableSqlTest, EachStatementQuotesEveryNameAndMarksEveryValue) {
    // Each case pairs a built statement with its expected text. With SqlDialect::Sqlite, equality
    // is IS and an insert without columns is DEFAULT VALUES. With SqlDialect::Server, equality is
    // <=> and that insert becomes "() VALUES ()". Both forms of equality match a null with a null.
    // The server table gets a hidden AUTO_INCREMENT rowid, and each field's type goes into a
    // COMMENT. String key fields become VARCHAR(255) while other strings stay TEXT, and dates
    // become VARCHAR(32). The binary collation keeps comparisons case-exact.
    const struct {
        QString built;
        // The expected texts are plain ASCII, so fromLatin1 gives the same QString that the
        // builders produce.
        const char* expected;
    } cases[] = {
        {selectFirstSql(QStringLiteral("sysyear"), kKey, {}, {QStringLiteral("Year")}, false),
         R"(SELECT rowid, "Year", "Start" FROM "sysyear" ORDER BY "Year" ASC, rowid ASC LIMIT 1)"},
        {selectFirstSql(QStringLiteral("sysyear"), kKey, QStringLiteral("rowid = ?"), {}, true),
         R"(SELECT rowid, "Year", "Start" FROM "sysyear" WHERE rowid = ? ORDER BY rowid DESC LIMIT 1)"},
        {selectRowidsSql(QStringLiteral("sysyear"), kKey),
         R"(SELECT rowid FROM "sysyear" ORDER BY "Year" ASC, "Start" ASC, rowid ASC)"},
        {selectKeyRangeSql(QStringLiteral("dlyrates"), kKey, {QStringLiteral("Year")},
                           QStringLiteral("Start"), kKey, SqlDialect::Sqlite),
         R"(SELECT rowid, "Year", "Start" FROM "dlyrates" WHERE "Year" IS ? AND "Start" >= ? AND "Start" <= ? ORDER BY "Year" ASC, "Start" ASC, rowid ASC)"},
        {selectKeyRangeSql(QStringLiteral("dlyrates"), kKey, {}, QStringLiteral("Year"), kKey,
                           SqlDialect::Sqlite),
         R"(SELECT rowid, "Year", "Start" FROM "dlyrates" WHERE "Year" >= ? AND "Year" <= ? ORDER BY "Year" ASC, "Start" ASC, rowid ASC)"},
        {selectKeysRangeSql(QStringLiteral("dlyrates"), kKey, QStringLiteral("Year"), 3,
                            QStringLiteral("Start"), kKey),
         R"(SELECT rowid, "Year", "Start" FROM "dlyrates" WHERE "Year" IN (?, ?, ?) AND "Start" >= ? AND "Start" <= ? ORDER BY "Year" ASC, "Start" ASC, rowid ASC)"},
        {countSql(QStringLiteral("sysyear")), R"(SELECT count(*) FROM "sysyear")"},
        {equalsCondition(kKey, SqlDialect::Sqlite), R"("Year" IS ? AND "Start" IS ?)"},
        {equalsCondition(kKey, SqlDialect::Server), R"("Year" <=> ? AND "Start" <=> ?)"},
        {atOrAfterCondition(kKey), R"(("Year", "Start") >= (?, ?))"},
        {insertSql(QStringLiteral("sysyear"), kKey, SqlDialect::Sqlite),
         R"(INSERT INTO "sysyear" ("Year", "Start") VALUES (?, ?))"},
        {insertSql(QStringLiteral("sysyear"), {}, SqlDialect::Sqlite),
         R"(INSERT INTO "sysyear" DEFAULT VALUES)"},
        {insertSql(QStringLiteral("sysyear"), {}, SqlDialect::Server),
         R"(INSERT INTO "sysyear" () VALUES ())"},
        {insertRowsSql(QStringLiteral("sysyear"), kKey, 2),
         R"(INSERT INTO "sysyear" ("Year", "Start") VALUES (?, ?), (?, ?))"},
        {updateSql(QStringLiteral("sysyear"), kKey),
         R"(UPDATE "sysyear" SET "Year" = ?, "Start" = ? WHERE rowid = ?)"},
        {deleteSql(QStringLiteral("sysyear")), R"(DELETE FROM "sysyear" WHERE rowid = ?)"},
        {attachSql(QStringLiteral("emdetail")), R"(ATTACH DATABASE ? AS "emdetail")"},
        {createTableSql(QStringLiteral("sysyear"),
                        {{QStringLiteral("Year"), FieldType::Integer},
                         {QStringLiteral("Start"), FieldType::Date}},
                        {QStringLiteral("Year")}),
         R"(CREATE TABLE "sysyear" ("Year" INTEGER, "Start" DATE, PRIMARY KEY ("Year")))"},
        {createTableSql(QStringLiteral("usraud"), {{QStringLiteral("Code"), FieldType::Integer}},
                        {}),
         R"(CREATE TABLE "usraud" ("Code" INTEGER))"},
        {createServerTableSql(QStringLiteral("sysyear"),
                              {{QStringLiteral("Year"), FieldType::Integer},
                               {QStringLiteral("Name"), FieldType::String},
                               {QStringLiteral("Note"), FieldType::String},
                               {QStringLiteral("Start"), FieldType::Date}},
                              {QStringLiteral("Year"), QStringLiteral("Name")},
                              {QStringLiteral("Year"), QStringLiteral("Name")}),
         R"(CREATE TABLE "sysyear" (rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE, "Year" BIGINT COMMENT 'INTEGER', "Name" VARCHAR(255) COMMENT 'TEXT', "Note" TEXT COMMENT 'TEXT', "Start" VARCHAR(32) COMMENT 'DATE', UNIQUE KEY quelm_rowid (rowid), UNIQUE KEY quelm_primary ("Year", "Name")) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin)"},
        {createIndexSql(QStringLiteral("ByStart"), QStringLiteral("sysyear"), kKey),
         R"(CREATE INDEX "ByStart" ON "sysyear" ("Year", "Start"))"},
    };
    // EXPECT_EQ goes on after a mismatch, so one run reports every wrong statement.
    for (const auto& c : cases) {
        EXPECT_EQ(c.built, QString::fromLatin1(c.expected));
    }
}

TEST(TableSqlTest, ANameCannotEndItsQuotes) {
    // The name holds a quote, a statement end and a comment start.
    const QString name = QStringLiteral(R"(x"; DROP TABLE t; --)");
    // The inner quote is doubled, so the whole text stays one quoted name and nothing after it
    // runs as SQL.
    EXPECT_EQ(deleteSql(name),
              QStringLiteral(R"(DELETE FROM "x""; DROP TABLE t; --" WHERE rowid = ?)"));
    // Conditions quote names the same way as whole statements.
    EXPECT_EQ(equalsCondition({name}, SqlDialect::Sqlite),
              QStringLiteral(R"("x""; DROP TABLE t; --" IS ?)"));
}

}  // namespace
}  // namespace quelm::db
