/*
 * Tests addDatabaseAliases and readDatabaseAliases, which read the alias file the fixture writes
 * as windows/QUELMDB.INI in the temporary folder. Each [section] of that file becomes a database
 * object of the Session. Each test writes the file it needs, builds a fresh Session, loads the
 * aliases, and then either looks objects up by name or expects an Error naming the file and line
 * at fault.
 */
#include "platform/db/database_aliases.h"

#include "common/error.h"
#include "platform/db/session.h"
#include "tests/support/temp_folder.h"

#include <QDir>

namespace quelm::db {
namespace {

class DatabaseAliasesTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // The alias file is written into this subfolder, so the subfolder must exist before
        // writeAliases runs.
        QDir().mkpath(path(QStringLiteral("windows")));
    }
    QString writeAliases(const char* text) const {
        return writeFile(QStringLiteral("windows/QUELMDB.INI"), QByteArray(text));
    }
};

// A valid socket alias with CRLF line ends and a leading ; comment, used to check that the file is
// found whatever its letter case.
constexpr char kSocketAlias[] =
    "; the site's server\r\n"
    "[QSRV]\r\n"
    "DBTYPE=MYSQL\r\n"
    "Socket=/run/mysqld/mysqld.sock\r\n"
    "Database=quelm\r\n"
    "User=quelm\r\n"
    "PasswordFile=/etc/quelm/qsrv.pw\r\n";

TEST_F(DatabaseAliasesTest, EachSectionIsADatabaseObjectOfTheSession) {
    // Keys in any letter case, spaces around = and a quoted value are all accepted here, and the
    // socket must be read without its quotes.
    writeAliases(
        "[QSRV]\n"
        "dbtype = MYSQL\n"
        "socket=\"/run/my sql/s.sock\"\n"
        "Database=quelm\n"
        "User=quelm\n"
        "\n"
        "[Branch]\n"
        "DBTYPE=MYSQL\n"
        "Host=127.0.0.1\n"
        "Port=3306\n"
        "Database=branch\n"
        "User=clerk\n"
        "DBOwner=pay\n");
    Session session;
    addDatabaseAliases(session);
    // Aliases are found whatever their letter case: the section [QSRV] answers to qsrv.
    const Database* server = session.FindDatabase(QStringLiteral("qsrv"));
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->isServerDatabase());
    EXPECT_EQ(server->Param(QStringLiteral("Socket")), QStringLiteral("/run/my sql/s.sock"));
    // A key the section leaves out reads back as an empty string.
    EXPECT_EQ(server->Param(QStringLiteral("PasswordFile")), QString());
    const Database* branch = session.FindDatabase(QStringLiteral("Branch"));
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->Param(QStringLiteral("Port")), QStringLiteral("3306"));
    EXPECT_EQ(branch->Param(QStringLiteral("DBOwner")), QStringLiteral("pay"));
    // Any other name still names a folder.
    EXPECT_EQ(session.FindDatabase(path(QStringLiteral("data"))), nullptr);
}

TEST_F(DatabaseAliasesTest, WithoutAnAliasFileEveryNameIsAFolder) {
    Session session;
    addDatabaseAliases(session);
    // With no alias file at all, loading throws nothing and adds no object.
    EXPECT_EQ(session.FindDatabase(QStringLiteral("QSRV")), nullptr);
}

// Every refusal names the file and the line at fault, and never quotes a value, since a
// misplaced password may be one.
TEST_F(DatabaseAliasesTest, AFaultyAliasFileIsRefusedAtItsLine) {
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"[QSRV]\nDBTYPE=MYSQL\nSockt=/s\n", 3, "unknown key \"Sockt\""},
        {"[QSRV]\nPassword=hunter2\n", 2, "a password has no place"},
        {"[QSRV]\nDBTYPE=MYSQL\npwd=hunter2\n", 3, "a password has no place"},
        {"[QSRV]\nDBPassword=hunter2\n", 2, "a password has no place"},
        {"[QSRV]\nUser=a\nuser=b\n", 3, "gives User twice"},
        {"User=quelm\n[QSRV]\n", 1, "before any [alias]"},
        {"[QSRV]\nhunter2\n", 2, "neither an [alias] nor a key=value"},
        {"[QSRV\n", 1, "name in square brackets"},
        {"[ ]\n", 1, "name in square brackets"},
        // Section checks name the section's line.
        {"\n[QSRV]\nDBTYPE=MYSQL\nSocket=/s\nUser=quelm\n", 2, "lacks Database"},
        {"[QSRV]\nDBTYPE=MYSQL\nSocket=/s\nDatabase=quelm\nUser=\n", 1, "lacks User"},
        {"[QSRV]\nSocket=/s\nDatabase=quelm\nUser=quelm\n", 1, "lacks DBTYPE"},
        {"[QSRV]\nDBTYPE=MSSQL\nSocket=/s\nDatabase=q\nUser=q\n", 1, "other than MYSQL"},
        {"[QSRV]\nDBTYPE=mysql\nSocket=/s\nDatabase=q\nUser=q\n", 1, "other than MYSQL"},
        {"[QSRV]\nDBTYPE=MYSQL\nDatabase=q\nUser=q\n", 1, "not neither"},
        {"[QSRV]\nDBTYPE=MYSQL\nSocket=/s\nHost=h\nPort=3306\nDatabase=q\nUser=q\n", 1, "not both"},
        {"[QSRV]\nDBTYPE=MYSQL\nHost=h\nDatabase=q\nUser=q\n", 1, "Port from 1 to 65535"},
        {"[QSRV]\nDBTYPE=MYSQL\nHost=h\nPort=70000\nDatabase=q\nUser=q\n", 1,
         "Port from 1 to 65535"},
        {"[QSRV]\nDBTYPE=MYSQL\nHost=localhost\nPort=3307\nDatabase=q\nUser=q\n", 1,
         "Host localhost, which reaches the server's default socket"},
        {"[A]\nDBTYPE=MYSQL\nSocket=/s\nDatabase=q\nUser=q\n[a]\n", 6, "alias a is given twice"},
        {"[A]\nDBTYPE=MYSQL\nSocket=/s\nDatabase=q\nUser=q\nReadTimeout=0\n", 1,
         "ReadTimeout of 1 to 3600 seconds"},
        {"[A]\nDBTYPE=MYSQL\nSocket=/s\nDatabase=q\nUser=q\nReadTimeout=soon\n", 1,
         "ReadTimeout of 1 to 3600 seconds"},
    };
    for (const auto& c : cases) {
        const QString file = writeAliases(c.text);
        Session session;
        try {
            // Loading must throw, so reaching the next line means a faulty file was accepted.
            addDatabaseAliases(session);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error& error) {
            EXPECT_TRUE(error.text().startsWith(
                QStringLiteral("The alias file %1, line %2: ").arg(file).arg(c.line)))
                << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(QLatin1String(c.says))) << error.text().toStdString();
            // No message may quote the password-like value that several cases put in the file.
            EXPECT_FALSE(error.text().contains(QLatin1String("hunter2")));
        }
    }
}

// An editor saves UTF-8 with or without the mark; an older file is Windows-1252.
TEST_F(DatabaseAliasesTest, TheAliasFileIsReadAsUtf8WhenItsBytesAreUtf8) {
    // The same user name is written in three byte forms, and each must read back as the one
    // expected text.
    const struct {
        const char* encoding;
        QByteArray mark;
        QByteArray user;
    } cases[] = {
        {"UTF-8", "", "j\xC3\xBCrgen"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF", "j\xC3\xBCrgen"},
        {"Windows-1252", "", "j\xFCrgen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        writeFile(QStringLiteral("windows/QUELMDB.INI"),
                  c.mark + "[QSRV]\nDBTYPE=MYSQL\nSocket=/s\nDatabase=q\nUser=" + c.user + "\n");
        Session session;
        addDatabaseAliases(session);
        const Database* alias = session.FindDatabase(QStringLiteral("QSRV"));
        ASSERT_NE(alias, nullptr);
        EXPECT_EQ(alias->Param(QStringLiteral("User")), QStringLiteral("j\u00fcrgen"));
    }
}

TEST_F(DatabaseAliasesTest, TheAliasFileIsFoundInAnyLetterCase) {
    const QString file = writeFile(QStringLiteral("windows/quelmdb.ini"), kSocketAlias);
    // readDatabaseAliases is given the actual lowercase path, while addDatabaseAliases must find
    // that file by itself.
    const std::vector<DatabaseAlias> aliases = readDatabaseAliases(file);
    ASSERT_EQ(aliases.size(), 1u);
    Session session;
    addDatabaseAliases(session);
    EXPECT_NE(session.FindDatabase(QStringLiteral("QSRV")), nullptr);
}

TEST_F(DatabaseAliasesTest, AnAliasFileThatCannotBeReadIsAnError) {
    // A folder stands where the file is expected; it exists but cannot be read, which must throw
    // instead of counting as no file.
    QDir().mkpath(path(QStringLiteral("windows/QUELMDB.INI")));
    Session session;
    EXPECT_THROW(addDatabaseAliases(session), Error);
}

}  // namespace
}  // namespace quelm::db
