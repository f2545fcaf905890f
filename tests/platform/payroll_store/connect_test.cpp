/*
 * Tests logging in to a company file, and what a connection reports before, during and after a
 * session. Each ConnectTest uses the StoreTest sample company stored with an extra user. It
 * connects through the store's connection factory or through a StoreComponent and reads failures
 * back as "code: text" through the lastError helper. The cases cover refused logins and files that
 * are missing, are not company files, come from a newer schema or ask for too many hash
 * iterations. They also cover calls made before connecting, and how long cursors stay usable after
 * the connection is released, disconnected or reconnected. The TConnection link's view of these
 * failures is checked through errorTextOf.
 */
#include "link/payroll_objects/t_connection.h"
#include "platform/payroll_objects/status_codes.h"
#include "platform/payroll_store/company_store.h"
#include "platform/payroll_store/lock_file.h"
#include "platform/sqlite/sqlite_connection.h"
#include "tests/platform/payroll_store/store_fixture.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace quelm::payroll::testing {
namespace {

using quelm::testing::errorTextOf;

// The sample company with a second user.
class ConnectTest : public StoreTest {
protected:
    // Recreates the store with a second user, clerk with password other, so logins can also be
    // tried against a user other than kUser.
    void SetUp() override {
        StoreTest::SetUp();
        CompanyData company = sampleCompany();
        company.users.push_back({QStringLiteral("clerk"), QStringLiteral("other")});
        createCompanyStore(storePath(), company, true, quelm::testing::kTestHashIterations);
    }
};

struct LoginCase {
    const char* user;
    const char* password;
    bool accepted;
};

TEST_F(ConnectTest, OnlyAKnownUserWithTheRightPasswordGetsIn) {
    const LoginCase cases[] = {
        {kUser, kPassword, true},
        {"manager", kPassword, true},  // user names ignore letter case
        {"clerk", "other", true},
        {kUser, "S3CRET PASS", false},  // passwords do not
        {kUser, "", false},
        {kUser, "other", false},  // another user's password
        {"nobody", kPassword, false},
        {"", "", false},
    };
    for (const LoginCase& login : cases) {
        SCOPED_TRACE(std::string(login.user) + " / " + login.password);
        // A new connection for each case, so one case's login cannot carry into the next.
        const std::shared_ptr<IConnection> connection = storeConnectionFactory()();
        const Status status = connection->ConnectToDatabase(
            storePath(), QString::fromLatin1(login.user), QString::fromLatin1(login.password));
        if (login.accepted) {
            EXPECT_EQ(status, kOk);
        } else {
            // A refused login reports kInvalidClipboardFormat, the status whose text the link
            // shows as Invalid clipboard format.
            EXPECT_EQ(status, kInvalidClipboardFormat);
            // Nobody is logged in to ask for a last error.
            std::shared_ptr<ILastError> lastError;
            EXPECT_EQ(connection->GetLastError(&lastError), kInvalidClipboardFormat);
            EXPECT_EQ(lastError, nullptr);
            // No cursor can be had either, so a refused connection reaches no data.
            std::shared_ptr<IEmployee> cursor;
            EXPECT_TRUE(failed(connection->GetEmployee(&cursor)));
        }
    }
}

TEST_F(ConnectTest, TheLinkSeesAWrongPasswordAsInvalidClipboardFormat) {
    // TConnection wraps the store connection, and errorTextOf gives the text of the error the
    // wrapped call reports.
    TConnection connection(storeConnectionFactory()());
    ASSERT_EQ(errorTextOf([&] {
                  connection.ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                               QStringLiteral("wrong"));
              }),
              QStringLiteral("Invalid clipboard format"))
        << "a wrong password was accepted";
    // Asking for the last error fails alike, so a caller that asks sees the same text.
    EXPECT_EQ(errorTextOf([&] { connection.readLastError(); }),
              QStringLiteral("Invalid clipboard format"));
}

TEST_F(ConnectTest, ALoginAfterARefusedOneHasItsLastErrorToReportAgain) {
    const std::shared_ptr<IConnection> connection = storeConnectionFactory()();
    ASSERT_EQ(connection->ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                            QStringLiteral("wrong")),
              kInvalidClipboardFormat);
    // A good login follows the refused one on the same connection; a later failure must then be
    // reported with its own code, so the refusal leaves nothing that blocks last-error reporting.
    ASSERT_EQ(connection->ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                            QString::fromLatin1(kPassword)),
              kOk);
    // Index 99 is past the four sample employees, which gives a failure to report.
    const Status status = cursorOf(*connection)->MoveTo(99);
    ASSERT_TRUE(failed(status));
    EXPECT_TRUE(lastError(*connection)
                    .startsWith(QString::number(static_cast<std::int32_t>(status)) + ": "))
        << lastError(*connection).toStdString();
}

TEST_F(ConnectTest, TheCompanyFileHoldsNoPassword) {
    const QByteArray bytes = readFile(storePath());
    ASSERT_FALSE(bytes.isEmpty());
    // Neither the plain password nor its Base64 form may appear in the file bytes, while the
    // prefix of the stored pbkdf2-sha256 hash must.
    EXPECT_FALSE(bytes.contains(kPassword));
    EXPECT_FALSE(bytes.contains(QByteArray(kPassword).toBase64()));
    EXPECT_TRUE(bytes.contains("pbkdf2-sha256$"));
}

TEST_F(ConnectTest, AMissingFileOrOneThatIsNoCompanyFailsClearly) {
    // A text file that exists but is not a company file.
    const QString notes = writeFile(QStringLiteral("notes.txt"), "not a company\n");
    struct Case {
        QString path;
        Status status;
        QString text;
    } cases[] = {
        {path(QStringLiteral("gone.mdb")), kFileNotFound,
         QStringLiteral("The payroll company %1 does not exist").arg(path("gone.mdb"))},
        {QString(), kFileNotFound, QStringLiteral("The payroll company  does not exist")},
        {root(), kFileNotFound,
         QStringLiteral("The payroll company %1 does not exist").arg(root())},
        {notes, kUnspecifiedError, QStringLiteral("%1 is not a payroll company file").arg(notes)},
    };
    // The missing file, the empty path and the folder all count as not found; only the existing
    // text file gives kUnspecifiedError with a message of its own.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path.toStdString());
        const std::shared_ptr<IConnection> connection = storeConnectionFactory()();
        EXPECT_EQ(connection->ConnectToDatabase(test.path, QString::fromLatin1(kUser),
                                                QString::fromLatin1(kPassword)),
                  test.status);
        EXPECT_EQ(
            lastError(*connection),
            QStringLiteral("%1: %2").arg(static_cast<std::int32_t>(test.status)).arg(test.text));
    }
    // Trying a file that is no company leaves nothing beside it.
    EXPECT_FALSE(QFileInfo::exists(LockFile::pathFor(notes)));
    // The failed open must leave the file's bytes exactly as written.
    EXPECT_EQ(readFile(notes), QByteArray("not a company\n"));
}

TEST_F(ConnectTest, ACompanyMadeByANewerVersionIsRefusedAndLeftAsItWas) {
    {
        // Opens the file directly with a zero wait and sets SQLite's user_version to 2, which the
        // expected message shows the store treats as newer; the block closes the file before the
        // store connects.
        SqliteConnection file(storePath(), SqliteConnection::Mode::ReadWrite,
                              std::chrono::milliseconds(0));
        file.executeScript(QStringLiteral("PRAGMA user_version = 2"));
    }
    const QByteArray before = readFile(storePath());
    const std::shared_ptr<IConnection> connection = storeConnectionFactory()();
    EXPECT_EQ(connection->ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                            QString::fromLatin1(kPassword)),
              kUnspecifiedError);
    EXPECT_EQ(
        lastError(*connection),
        QStringLiteral("%1: The payroll company %2 was made by a newer version of this system")
            .arg(static_cast<std::int32_t>(kUnspecifiedError))
            .arg(storePath()));
    // The refusal leaves no session open and the file unchanged byte for byte, so nothing was
    // upgraded or written.
    std::shared_ptr<IEmployee> cursor;
    EXPECT_TRUE(failed(connection->GetEmployee(&cursor)));
    EXPECT_EQ(readFile(storePath()), before);
}

// Counted in the billions, the hash would keep the connect busy for minutes.
TEST_F(ConnectTest, AStoredHashAskingForTooManyIterationsIsRefused) {
    {
        SqliteConnection file(storePath(), SqliteConnection::Mode::ReadWrite,
                              std::chrono::milliseconds(0));
        // The expected message shows the second dollar-separated field is read as the iteration
        // count; 2000000000 is above the 10000000 limit, so the connect is refused.
        file.executeScript(QStringLiteral(
            "UPDATE users SET password_hash = 'pbkdf2-sha256$2000000000$AAAA$AAAA'"));
    }
    const std::shared_ptr<IConnection> connection = storeConnectionFactory()();
    EXPECT_EQ(connection->ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                            QString::fromLatin1(kPassword)),
              kUnspecifiedError);
    EXPECT_EQ(lastError(*connection),
              QStringLiteral("%1: The stored password hash asks for 2000000000 iterations; at "
                             "most 10000000 are allowed")
                  .arg(static_cast<std::int32_t>(kUnspecifiedError)));
}

TEST_F(ConnectTest, NothingIsReachedBeforeConnecting) {
    const std::shared_ptr<IConnection> connection = storeConnectionFactory()();
    std::shared_ptr<ICompany> company;
    std::shared_ptr<IEmployee> cursor;
    // Before ConnectToDatabase each request fails with kCatastrophicFailure and leaves its output
    // null, and the last error says why.
    EXPECT_EQ(connection->GetCompany(&company), kCatastrophicFailure);
    EXPECT_EQ(connection->GetEmployee(&cursor), kCatastrophicFailure);
    EXPECT_EQ(lastError(*connection), QStringLiteral("%1: Not connected to a payroll company")
                                          .arg(static_cast<std::int32_t>(kCatastrophicFailure)));
    EXPECT_EQ(company, nullptr);
    EXPECT_EQ(cursor, nullptr);
    // Disconnecting a connection that never connected is harmless, as the legacy class needs.
    EXPECT_EQ(connection->Disconnect(), kOk);
}

TEST_F(ConnectTest, NoFailureYetMeansCodeZeroAndNoText) {
    const std::shared_ptr<IConnection> connection = connect();
    // With no failure recorded, the last error reads as code 0 with empty text.
    EXPECT_EQ(lastError(*connection), QStringLiteral("0: "));
}

// What a LastError object of the component says, read through its Code and Text.
QString describedBy(const std::shared_ptr<ILastError>& lastError) {
    // Reads Code and Text straight from an ILastError object, in the same "code: text" form the
    // lastError helper gives for connections.
    std::int32_t code = 0;
    QString text;
    EXPECT_EQ(lastError->get_Code(&code), kOk);
    EXPECT_EQ(lastError->get_Text(&text), kOk);
    return QStringLiteral("%1: %2").arg(code).arg(text);
}

TEST_F(ConnectTest, ALastErrorCreatedOnItsOwnReportsTheComponentsLatestFailure) {
    const StoreComponent component;
    // An ILastError from the component's factory holds the latest failure recorded when it was
    // made; none has happened yet.
    const std::shared_ptr<ILastError> early = component.lastErrorFactory()();
    EXPECT_EQ(describedBy(early), QStringLiteral("0: "));

    const std::shared_ptr<IConnection> refused = component.connectionFactory()();
    ASSERT_EQ(refused->ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                         QStringLiteral("wrong")),
              kInvalidClipboardFormat);
    // The refused login on the component's connection is recorded, and a newly made ILastError
    // shows it.
    EXPECT_EQ(describedBy(component.lastErrorFactory()()),
              QStringLiteral("-2147221398: Invalid clipboard format"));
    EXPECT_EQ(describedBy(early), QStringLiteral("0: ")) << "it tells what stood when created";
    EXPECT_EQ(component.latestFailureText(), QStringLiteral("Invalid clipboard format"));

    // Any connection of the component, and any object obtained from one, records there.
    const std::shared_ptr<IConnection> other = connect(component.connectionFactory());
    // Index 9 is past the four employees; the cursor came from a component connection, so this
    // failure replaces the refused login as the latest.
    ASSERT_EQ(cursorOf(*other)->MoveTo(9), kInvalidIndex);
    EXPECT_EQ(describedBy(component.lastErrorFactory()()),
              QStringLiteral("-2147352565: No employee at index 9 of 4"));
    // Connections outside the component keep their failures to themselves.
    const std::shared_ptr<IConnection> outside = connect();
    ASSERT_EQ(cursorOf(*outside)->MoveTo(8), kInvalidIndex);
    // The outside connection's failure at index 8 does not reach the component, which still
    // reports index 9.
    EXPECT_EQ(component.latestFailureText(), QStringLiteral("No employee at index 9 of 4"));
}

TEST_F(ConnectTest, ObjectsOutliveTheConnectionButNotADisconnect) {
    std::shared_ptr<IConnection> connection = connect();
    const std::shared_ptr<IEmployee> kept = cursorOf(*connection);
    std::shared_ptr<ICompany> company;
    ASSERT_EQ(connection->GetCompany(&company), kOk);
    EXPECT_NE(company, nullptr);

    connection.reset();  // released, as the link does at the end of a run
    std::int32_t reference = 0;
    // The cursor keeps working after the last shared pointer to its connection is gone; index 3
    // holds the employee with reference 9.
    EXPECT_EQ(kept->MoveTo(3), kOk);
    EXPECT_EQ(kept->get_Reference(&reference), kOk);
    EXPECT_EQ(reference, 9);

    const std::shared_ptr<IConnection> other = connect();
    const std::shared_ptr<IEmployee> cursor = cursorOf(*other);
    // An explicit Disconnect, unlike a release, ends the objects obtained from the connection.
    ASSERT_EQ(other->Disconnect(), kOk);
    EXPECT_EQ(cursor->get_Reference(&reference), kCatastrophicFailure);
    EXPECT_EQ(lastError(*other),
              QStringLiteral("%1: The connection to the payroll company has ended")
                  .arg(static_cast<std::int32_t>(kCatastrophicFailure)));
}

TEST_F(ConnectTest, ConnectingAgainOpensTheCompanyAfresh) {
    const std::shared_ptr<IConnection> connection = connect();
    const std::shared_ptr<IEmployee> before = cursorOf(*connection);
    // Connecting again on a live connection, here as the second user, ends the cursors of the
    // earlier session.
    ASSERT_EQ(connection->ConnectToDatabase(storePath(), QStringLiteral("clerk"),
                                            QStringLiteral("other")),
              kOk);
    std::int32_t count = 0;
    // A cursor from the new session sees the same four employees.
    EXPECT_TRUE(failed(before->get_Count(&count)));
    EXPECT_EQ(cursorOf(*connection)->get_Count(&count), kOk);
    EXPECT_EQ(count, 4);
}

TEST(TConnectionTest, AMissingConnectionObjectIsClassNotRegistered) {
    // Building the link wrapper around no connection gives Class not registered.
    EXPECT_EQ(errorTextOf([] { TConnection connection(nullptr); }),
              QStringLiteral("Class not registered"))
        << "made a wrapper without a connection";
}

}  // namespace
}  // namespace quelm::payroll::testing
