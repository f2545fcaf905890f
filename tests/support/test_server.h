#pragma once

#include <QString>

#include <optional>

namespace quelm::testing {

// How to reach the private server ctest starts for the tests marked SERVER (the file "login"
// that scripts/mariadb-private leaves in its folder); none when it does not run.
struct TestServerLogin {
    QString socket;
    QString user;
    QString passwordFile;
};
std::optional<TestServerLogin> testServerLogin();

// The alias file's section for `alias`: the database `database` reached with `login`.
QByteArray aliasSection(const QString& alias, const TestServerLogin& login,
                        const QString& database);

// A database of the test server for one test, named after the process and dropped at the end,
// made and dropped with the server's own client.
class TestServerDatabase {
public:
    explicit TestServerDatabase(const TestServerLogin& login);
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase&) = delete;
    TestServerDatabase& operator=(const TestServerDatabase&) = delete;

    // False when the database could not be made.
    bool ready() const { return ready_; }
    const QString& name() const { return name_; }
    // Runs the SQL with the server's own client, as another program would; whether it succeeded.
    bool run(const QString& sql) const;

private:
    TestServerLogin login_;
    QString name_;
    bool ready_ = false;
};

}  // namespace quelm::testing
