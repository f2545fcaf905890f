#include "platform/db/data_folder_check.h"
#include "platform/db/table.h"
#include "tests/platform/db/data_folder_fixture.h"

namespace quelm::db {
namespace {

using DataFolderCheckTest = testing::DataFolderTest;

TEST_F(DataFolderCheckTest, ListsEachTableWithItsFieldsAndRecordsOrWhyItFailed) {
    makeYearTable();
    makeTable(QStringLiteral("abscodes"),
              {{{QStringLiteral("CodeNo"), FieldType::Integer}}, {}, {}});
    writeFile(QStringLiteral("data/broken.db"), "not a database");
    TTable held(session);
    held.SetDatabaseName(folder());
    held.SetTableName(QStringLiteral("abscodes"));
    held.Open();

    for (const bool exclusive : {false, true}) {
        const QList<TableCheck> checks = checkDataFolder(session, folder(), exclusive);
        ASSERT_EQ(checks.size(), 3);
        EXPECT_EQ(checks.at(0).name, QStringLiteral("abscodes.db"));
        EXPECT_EQ(checks.at(0).ok, !exclusive);  // held open here: no exclusive open
        EXPECT_EQ(checks.at(1).name, QStringLiteral("broken.db"));
        EXPECT_FALSE(checks.at(1).ok);
        EXPECT_FALSE(checks.at(1).reason.isEmpty());
        const TableCheck& years = checks.at(2);
        EXPECT_TRUE(years.ok);
        EXPECT_EQ(years.recordCount, 2);
        ASSERT_EQ(years.fields.size(), 2);
        EXPECT_EQ(years.fields.at(1).name, QStringLiteral("StartDate"));
        EXPECT_EQ(years.fields.at(1).type, FieldType::Date);
    }
}

}  // namespace
}  // namespace quelm::db
