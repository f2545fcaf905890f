/*
 * Reads where the private test server listens from a key=value file, and gives a test a database
 * of its own on that server. The constructor creates the database and the destructor drops it, but
 * only if creation succeeded. Both go through run, which starts the server's command-line client
 * with a throwaway option file that holds the login.
 */
#include "tests/support/test_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryFile>

namespace quelm::testing {

std::optional<TestServerLogin> testServerLogin() {
    QFile file(QStringLiteral(QUELM_BINARY_DIR "/test-server/login"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    QHash<QString, QString> facts;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines with no '=' or with '=' first are skipped. A later duplicate key replaces the
        // earlier one, and a missing key gives an empty string.
        if (equals > 0) {
            facts.insert(line.left(equals), line.mid(equals + 1));
        }
    }
    return TestServerLogin{facts.value(QStringLiteral("socket")),
                           facts.value(QStringLiteral("user")),
                           facts.value(QStringLiteral("password_file"))};
}

QByteArray aliasSection(const QString& alias, const TestServerLogin& login,
                        const QString& database) {
    return QStringLiteral("[%1]\nDBTYPE=MYSQL\nSocket=%2\nDatabase=%3\nUser=%4\nPasswordFile=%5\n")
        .arg(alias, login.socket, database, login.user, login.passwordFile)
        .toUtf8();
}

TestServerDatabase::TestServerDatabase(const TestServerLogin& login) : login_(login) {
    static int made = 0;
    // The process id plus a per-process counter keeps names apart across parallel test programs
    // and within one. For example, the second database of process 4242 is alias_4242_2.
    name_ = QStringLiteral("alias_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    ready_ = run(QStringLiteral("CREATE DATABASE %1").arg(name_));
}

TestServerDatabase::~TestServerDatabase() {
    if (ready_) {
        run(QStringLiteral("DROP DATABASE %1").arg(name_));
    }
}

// The server's own client, its login in an option file that only this user reads.
bool TestServerDatabase::run(const QString& sql) const {
    QFile password(login_.passwordFile);
    QTemporaryFile options;
    // The password is the first line of the password file. If either file cannot be opened, the
    // SQL never runs and the result is false.
    if (!password.open(QIODevice::ReadOnly) || !options.open()) {
        return false;
    }
    options.write("[client]\nuser=" + login_.user.toUtf8() + "\npassword=" +
                  password.readLine().trimmed() + "\nsocket=" + login_.socket.toUtf8() + "\n");
    options.flush();
    QProcess client;
    client.start(
        QStringLiteral("mariadb"),
        {QStringLiteral("--defaults-extra-file=") + options.fileName(), QStringLiteral("-e"), sql});
    // A client still running after 30 seconds, one that crashed, and one that exits non-zero all
    // count as failure.
    return client.waitForFinished(30000) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}

}  // namespace quelm::testing
