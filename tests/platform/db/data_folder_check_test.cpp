/*
 * Tests checkDataFolder, which returns one TableCheck for each table file in a data folder. Each
 * TableCheck holds the file name, whether the table opened, and why not if it didn't, plus its
 * fields and record count. The first test builds three files: a good table, a file that is no
 * database, and a table the test itself holds open. It runs the check shared and then exclusive,
 * and expects the order abscodes, broken, sysyear. The second test rebuilds a single table for
 * each case to see which stored forms of a DateTime value make the check fail that table.
 */
#include "platform/db/data_folder_check.h"
#include "platform/db/table.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <QDir>
#include <QFile>

namespace quelm::db {
namespace {

using DataFolderCheckTest = testing::DataFolderTest;

TEST_F(DataFolderCheckTest, ListsEachTableWithItsFieldsAndRecordsOrWhyItFailed) {
    makeYearTable();
    makeTable(QStringLiteral("abscodes"),
              {{{QStringLiteral("CodeNo"), FieldType::Integer}}, {}, {}});
    writeFile(QStringLiteral("data/broken.db"), "not a database");
    // The test's own TTable keeps abscodes open for the whole loop, so the exclusive pass finds
    // the table in use while the shared pass can still open it.
    TTable held(session);
    held.SetDatabaseName(folder());
    held.SetTableName(QStringLiteral("abscodes"));
    held.Open();

    // Both passes expect the same three entries, and only abscodes.db's ok flag depends on
    // exclusive.
    for (const bool exclusive : {false, true}) {
        const QList<TableCheck> checks = checkDataFolder(session, folder(), exclusive);
        ASSERT_EQ(checks.size(), 3);
        EXPECT_EQ(checks.at(0).name, QStringLiteral("abscodes.db"));
        EXPECT_EQ(checks.at(0).ok, !exclusive);  // held open here: no exclusive open
        EXPECT_EQ(checks.at(1).name, QStringLiteral("broken.db"));
        EXPECT_FALSE(checks.at(1).ok);
        EXPECT_FALSE(checks.at(1).reason.isEmpty());
        // sysyear comes from makeYearTable, with the fields Year and StartDate and two rows, so
        // field 1 is the Date field and recordCount is 2.
        const TableCheck& years = checks.at(2);
        EXPECT_TRUE(years.ok);
        EXPECT_EQ(years.recordCount, 2);
        ASSERT_EQ(years.fields.size(), 2);
        EXPECT_EQ(years.fields.at(1).name, QStringLiteral("StartDate"));
        EXPECT_EQ(years.fields.at(1).type, FieldType::Date);
    }
}

// Reads by date compare the stored text: a date stored in another form would be passed over
// without a word, so the check names it. Other forms of a date that such reads find are fine.
TEST_F(DataFolderCheckTest, ADateThatReadsByDatePassOverFailsTheTable) {
    // Each case stores a ClockingDate value in record 2 and says whether reads by date still find
    // it. Slash forms and a leading space fail, while ISO text with a time, a T or a fraction
    // passes, as do an empty string, a number and null.
    const struct {
        QVariant stored;
        bool found;
    } cases[] = {
        {QStringLiteral("2025/05/10"), false},
        {QStringLiteral(" 2025-05-10"), false},
        {QStringLiteral("10/05/2025"), false},
        {QStringLiteral("2025-05-11 23:59:59.9996"), true},
        {QStringLiteral("2025-05-11T08:00:00"), true},
        {QStringLiteral(""), true},
        {45787.5, true},
        {QVariant(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Removing the file first means each case starts from a new dlyrates table holding only
        // its own two rows.
        QFile::remove(QDir(folder()).filePath(QStringLiteral("dlyrates.db")));
        makeTable(QStringLiteral("dlyrates"),
                  {{{QStringLiteral("EmployeeRef"), FieldType::Integer},
                    {QStringLiteral("ClockingDate"), FieldType::DateTime}},
                   {},
                   {}},
                  {{1, QStringLiteral("2025-05-09 08:00:00")}, {2, c.stored}});
        // Record 1 always holds a well-formed date, so a failure can only come from record 2,
        // which the expected reason names by rowid.
        const QList<TableCheck> checks = checkDataFolder(session, folder(), false);
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks.at(0).ok, c.found) << checks.at(0).reason.toStdString();
        if (!c.found) {
            EXPECT_EQ(checks.at(0).reason,
                      QStringLiteral("record 2 (rowid): the field ClockingDate holds '%1', a date "
                                     "not stored as YYYY-MM-DD, which reads by date pass over")
                          .arg(c.stored.toString()));
        }
    }
}

}  // namespace
}  // namespace quelm::db
