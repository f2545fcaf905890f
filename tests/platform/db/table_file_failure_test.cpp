#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/query.h"
#include "tests/platform/db/data_folder_fixture.h"

namespace quelm::db {
namespace {

// SQLite's own words ("database or disk is full", "database disk image is malformed") name no
// file: a failure of a table file starts with its path, so its table and folder.
class TableFileFailureTest : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        file_ = makeTable(QStringLiteral("clocks"),
                          {{{QStringLiteral("Note"), FieldType::String}}, {}, {}},
                          {{QStringLiteral("first")}});
    }

    static QString failureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const EngineError& error) {
            return error.text();
        }
        return QStringLiteral("no failure");
    }

    QString file_;
};

TEST_F(TableFileFailureTest, AFullDiskNamesTheFile) {
    EngineConnection connection(file_, EngineConnection::Mode::ReadWrite);
    EngineStatement pages(connection, QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.step());
    // The file may grow no more, as on a disk that is full.
    connection.execute(
        QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(0).toLongLong()));
    const QString failure = failureOf([&connection] {
        connection.execute(QStringLiteral("INSERT INTO clocks VALUES (?)"),
                           {QString(100000, QLatin1Char('x'))});
    });
    EXPECT_TRUE(failure.startsWith(file_ + QStringLiteral(": "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QLatin1String("database or disk is full")))
        << failure.toStdString();
}

TEST_F(TableFileFailureTest, AQueryOverADamagedFileNamesTheFile) {
    const QByteArray whole = readFile(file_);
    ASSERT_GE(whole.size(), 8192);
    writeFile(QStringLiteral("data/clocks.db"),
              whole.left(4096) + QByteArray(4096, 'x') + whole.mid(8192));
    Query query(session);
    query.SetDatabaseName(folder());
    query.SetSQL(QStringLiteral("SELECT Note FROM clocks"));
    const QString failure = failureOf([&query] { query.Open(); });
    EXPECT_TRUE(failure.startsWith(file_ + QStringLiteral(": "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QLatin1String("malformed"))) << failure.toStdString();
}

}  // namespace
}  // namespace quelm::db
