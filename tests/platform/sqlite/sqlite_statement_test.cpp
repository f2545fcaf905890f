/*
 * Tests the SQLite wrappers against an in-memory connection with no busy wait and a one-column
 * table whose UNIQUE constraint gives an easy way to make a run fail. failureOf turns a thrown
 * SqliteError into a value, so each case can check which step failed, its primary SQLite code and
 * its texts; any other exception passes through. The other tests cover reusing a statement after a
 * failed run and the type each bound QVariant reads back as.
 */
#include "platform/sqlite/sqlite_statement.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_error.h"
#include "tests/support/temp_folder.h"

#include <sqlite3.h>

#include <functional>
#include <optional>

namespace quelm {
namespace {

constexpr std::chrono::milliseconds kNoWait{0};

class SqliteStatementTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        connection.execute(QStringLiteral("CREATE TABLE codes (code INTEGER UNIQUE)"));
    }

    // Gets the count by preparing, stepping once and reading column 0 of the single result row.
    std::int64_t count() {
        SqliteStatement select(connection, QStringLiteral("SELECT count(*) FROM codes"));
        select.step();
        return select.integer(0);
    }

    SqliteConnection connection{QString(), SqliteConnection::Mode::Memory, kNoWait};
};

std::optional<SqliteError> failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const SqliteError& error) {
        return error;
    }
    return std::nullopt;
}

// The layers word their errors by what failed: reading the layout or using the data.
TEST_F(SqliteStatementTest, FailuresTellWhatFailed) {
    const struct {
        const char* name;
        std::function<void()> operation;
        SqliteError::Operation failed;
        int primaryCode;
    } cases[] = {
        {"missing file",
         [&] {
             // Constructing the temporary is enough: opening a missing file read-only throws from
             // the constructor.
             SqliteConnection(path(QStringLiteral("none.db")), SqliteConnection::Mode::ReadOnly,
                              kNoWait);
         },
         SqliteError::Operation::Open, SQLITE_CANTOPEN},
        {"unknown table",
         [&] { SqliteStatement(connection, QStringLiteral("SELECT * FROM missing")); },
         SqliteError::Operation::Prepare, SQLITE_ERROR},
        {"parameter out of range",
         [&] { SqliteStatement(connection, QStringLiteral("SELECT ?1")).bind(2, std::int64_t{1}); },
         SqliteError::Operation::Bind, SQLITE_RANGE},
        {"duplicate key",
         [&] { connection.execute(QStringLiteral("INSERT INTO codes VALUES (1), (1)")); },
         SqliteError::Operation::Run, SQLITE_CONSTRAINT},
        {"script", [&] { connection.executeScript(QStringLiteral("COMMIT")); },
         SqliteError::Operation::Run, SQLITE_ERROR},
    };
    for (const auto& c : cases) {
        const std::optional<SqliteError> error = failureOf(c.operation);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->operation(), c.failed) << c.name;
        EXPECT_EQ(error->primaryCode(), c.primaryCode) << c.name;
        EXPECT_FALSE(error->message().isEmpty()) << c.name;
        // The full text ends with SQLite's own message, so any added context comes before it.
        EXPECT_TRUE(error->text().endsWith(error->message())) << c.name;
    }
}

// A kept statement goes on working after one of its runs failed.
TEST_F(SqliteStatementTest, AFailedRunLeavesTheStatementReadyForTheNextBinding) {
    SqliteStatement insert(connection, QStringLiteral("INSERT INTO codes VALUES (?1)"));
    insert.bind(1, std::int64_t{7}).run();
    const std::optional<SqliteError> error =
        failureOf([&] { insert.bind(1, std::int64_t{7}).run(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->primaryCode(), SQLITE_CONSTRAINT);
    insert.bind(1, std::int64_t{8}).run();
    // Only 7 and 8 are stored: the failed second insert of 7 added nothing.
    EXPECT_EQ(count(), 2);
}

TEST_F(SqliteStatementTest, BoundValuesReadBackAsTheirStorageTypes) {
    // A bool and an int both come back as qint64, and the blob starts with a zero byte, so it must
    // be bound by length.
    const struct {
        QVariant bound;
        QVariant read;
    } cases[] = {
        {QVariant(), QVariant()},
        {QVariant(true), QVariant(qint64{1})},
        {QVariant(42), QVariant(qint64{42})},
        {QVariant(qint64{1} << 40), QVariant(qint64{1} << 40)},
        {QVariant(2.5), QVariant(2.5)},
        {QVariant(QStringLiteral("Zoë")), QVariant(QStringLiteral("Zoë"))},
        {QVariant(QByteArray("\0\xff", 2)), QVariant(QByteArray("\0\xff", 2))},
    };
    for (const auto& c : cases) {
        SqliteStatement select(connection, QStringLiteral("SELECT ?"));
        select.bind({c.bound});
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.value(0), c.read) << c.bound.toString().toStdString();
    }
}

}  // namespace
}  // namespace quelm
