#include "platform/db/engine_error.h"
#include "platform/db/query.h"
#include "platform/db/server_connection.h"
#include "platform/db/table.h"
#include "platform/sqlite/sql_identifier.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <QFile>
#include <QSqlDatabase>

namespace quelm::db {
namespace {

// A server that cannot be reached, refuses the login or loses a table or the connection: the
// error names the database object, the server and the table, never the password.
class ServerFailureTest : public testing::DataFolderTest {
protected:
    bool wantsServer() const override { return true; }

    void SetUp() override {
        DataFolderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        makeTable(QStringLiteral("clocks"),
                  {{{QStringLiteral("ClockNo"), FieldType::Integer},
                    {QStringLiteral("Name"), FieldType::String}},
                   {QStringLiteral("ClockNo")},
                   {}},
                  {{10, QStringLiteral("Gate")},
                   {20, QStringLiteral("Office")},
                   {30, QStringLiteral("Yard")}});
    }

    // A new database object "BAD<n>" like the test's, with one parameter changed.
    QString badDatabase(const QString& param, const QString& value) {
        const Database& good = *session.FindDatabase(database());
        const QString name = QStringLiteral("BAD%1").arg(++badObjects_);
        Database& bad = session.AddDatabase(name);
        for (const char* key : {"DBTYPE", "Socket", "User", "PasswordFile", "Database"}) {
            bad.SetParam(QLatin1String(key), good.Param(QLatin1String(key)));
        }
        bad.SetParam(param, value);
        return name;
    }

    // The text of the engine error the action throws.
    static QString failureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const EngineError& error) {
            return error.text();
        }
        ADD_FAILURE() << "no engine error";
        return {};
    }

    TTable table{session};

private:
    int badObjects_ = 0;
};

TEST_F(ServerFailureTest, AServerThatCannotBeReachedOrRefusesTheLogin) {
    const QString wrongPassword = QStringLiteral("not-the-password-7Yq");
    const QString passwordFile = path(QStringLiteral("wrong.pw"));
    QFile file(passwordFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wrongPassword.toUtf8() + '\n');
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    // A password file others can read is refused before any login.
    const QString openFile = path(QStringLiteral("open.pw"));
    ASSERT_TRUE(QFile::copy(passwordFile, openFile));
    ASSERT_TRUE(QFile::setPermissions(
        openFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Others may write it (620, 602): refused too.
    const QString writableFiles[] = {path(QStringLiteral("group.pw")),
                                     path(QStringLiteral("other.pw"))};
    ASSERT_TRUE(QFile::copy(passwordFile, writableFiles[0]));
    ASSERT_TRUE(QFile::setPermissions(writableFiles[0],
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup));
    ASSERT_TRUE(QFile::copy(passwordFile, writableFiles[1]));
    ASSERT_TRUE(QFile::setPermissions(writableFiles[1],
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther));
    // A first line longer than any password is not read whole.
    const QString longFile = path(QStringLiteral("long.pw"));
    QFile longLine(longFile);
    ASSERT_TRUE(longLine.open(QIODevice::WriteOnly));
    longLine.write(QByteArray(5000, 'x') + '\n');
    longLine.close();
    ASSERT_TRUE(longLine.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const QString socket = session.FindDatabase(database())->Param(QStringLiteral("Socket"));
    const QString missingSocket = path(QStringLiteral("nothere.sock"));
    const struct {
        const char* param;
        QString value;
        QString server;
        const char* says;
    } cases[] = {
        {"Socket", missingSocket, missingSocket, "cannot connect"},
        {"PasswordFile", passwordFile, socket, "Access denied"},
        {"PasswordFile", openFile, socket, "may be read or written by other users"},
        {"PasswordFile", writableFiles[0], socket, "may be read or written by other users"},
        {"PasswordFile", writableFiles[1], socket, "may be read or written by other users"},
        {"PasswordFile", longFile, socket, "first line longer than 1024 bytes"},
        // A value that would add an option to the driver's.
        {"Socket", socket + QStringLiteral(";MYSQL_OPT_RECONNECT=1"),
         socket + QStringLiteral(";MYSQL_OPT_RECONNECT=1"), "may not hold ';'"},
        // Found wrong once the connection is registered with Qt (set without the alias file).
        {"ReadTimeout", QStringLiteral("0"), socket, "ReadTimeout needs 1 to"},
    };
    // However a connection fails, it leaves none registered behind.
    const QStringList registered = QSqlDatabase::connectionNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        table.SetDatabaseName(badDatabase(QLatin1String(c.param), c.value));
        table.SetTableName(QStringLiteral("clocks"));
        const QString text = failureOf([&] { table.Open(); });
        EXPECT_TRUE(text.contains(QLatin1String("Database BAD"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.server)) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("table clocks"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(wrongPassword)) << text.toStdString();
        EXPECT_FALSE(table.Active());
        EXPECT_EQ(QSqlDatabase::connectionNames(), registered);
    }
}

// A server that keeps a statement waiting longer than the read timeout (as one that stops
// answering does) ends the read with an error instead of holding it for ever.
TEST_F(ServerFailureTest, AReadTheServerDoesNotAnswerEndsAtItsTimeout) {
    Query query(session);
    query.SetDatabaseName(badDatabase(QStringLiteral("ReadTimeout"), QStringLiteral("1")));
    query.SetSQL(QStringLiteral("SELECT SLEEP(20) FROM clocks"));
    const QString text = failureOf([&] { query.Open(); });
    EXPECT_TRUE(text.contains(QLatin1String("Database BAD"))) << text.toStdString();
    EXPECT_TRUE(text.contains(session.FindDatabase(database())->Param(QStringLiteral("Socket"))))
        << text.toStdString();
    EXPECT_FALSE(query.Active());
    // The server's side of the read sleeps on, holding the table, until it is ended.
    killServerConnections();
}

TEST_F(ServerFailureTest, AColumnOrTableGoneWhileOpenIsNamed) {
    table.SetDatabaseName(database());
    table.SetTableName(QStringLiteral("clocks"));
    table.Open();
    for (const char* sql : {"ALTER TABLE clocks DROP COLUMN Name", "DROP TABLE clocks"}) {
        SCOPED_TRACE(sql);
        execute(QStringLiteral("clocks.db"), QLatin1String(sql));
        const QString text = failureOf([&] { table.FindKey({20}); });
        EXPECT_TRUE(text.contains(QLatin1String("Database QSRV"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("table clocks"))) << text.toStdString();
    }
}

TEST_F(ServerFailureTest, AConnectionEndedByTheServerInTheMiddleOfAReadIsAnError) {
    table.SetDatabaseName(database());
    table.SetTableName(QStringLiteral("clocks"));
    table.Open();
    table.First();
    killServerConnections();
    const QString text = failureOf([&] {
        for (; !table.Eof(); table.Next()) {
            table.FieldByName(QStringLiteral("ClockNo")).AsInteger();
        }
        table.FindKey({30});
    });
    EXPECT_TRUE(text.contains(QLatin1String("Database QSRV"))) << text.toStdString();
    EXPECT_TRUE(text.contains(session.FindDatabase(database())->Param(QStringLiteral("Socket"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("table clocks"))) << text.toStdString();
}

}  // namespace
}  // namespace quelm::db
