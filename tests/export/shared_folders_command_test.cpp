// Clerks of one group sharing a payroll company and a Quelm data folder, each running
// quelm-payroll as their own Unix user with a private umask.

#include "export/pay_periods.h"
#include "tests/export/payroll_data_fixture.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace quelm::exporting::testing {
namespace {

using quelm::testing::ProgramRun;

constexpr int kWaitMilliseconds = 300000;

// Runs a system tool as root; false when it failed.
bool runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    return process.waitForFinished(kWaitMilliseconds) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The set-up of docs/install.md: the company, the data folder and the export folder owned by a
// group of clerks, folders 2770 (the group's and setgid), files 0660. Users and group are made for
// the test and removed after it, also when it fails.
class SharedFoldersCommandTest : public PayrollDataTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "only the superuser can make the clerks' Unix users";
        }
        for (const char* tool : {"useradd", "userdel", "groupadd", "groupdel", "setpriv"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        PayrollDataTest::SetUp();
        folderMade_ = true;
        ASSERT_TRUE(homes_.isValid());
        ASSERT_TRUE(QFile::setPermissions(homes_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                             QFile::ExeOwner | QFile::ExeGroup |
                                                             QFile::ExeOther));
        const QString unique = QString::number(::getpid());
        group_ = QStringLiteral("qclerks") + unique;
        ASSERT_TRUE(runTool(QStringLiteral("groupadd"), {group_}));
        groupMade_ = true;
        makeYears({2024});
        makeGroups({{1, "Hourly", exporting::PayPeriodKind::Weekly, 0, {2023, 4, 3}}});
        makeEmployees();
        makePayrollCompany(
            {{1, "1001", "Ann", "Lee", "A", {{101, 12.5, 12.5, 0}, {102, 18.75, 18.75, 0}}},
             {2, "1002", "Bob", "Ray", "B", {{101, 12.5, 12.5, 0}}}});
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
        setIniValue(QStringLiteral("PerNum"), QStringLiteral("2"));
        for (const QString& folder :
             {root(), folder(), path(QStringLiteral("out")), path(QStringLiteral("windows"))}) {
            shareWithGroup(folder);
        }
        first_ = addUser(QStringLiteral("qa") + unique, true);
        second_ = addUser(QStringLiteral("qb") + unique, true);
        outsider_ = addUser(QStringLiteral("qc") + unique, false);
    }

    void TearDown() override {
        for (const QString& user : users_) {
            EXPECT_TRUE(runTool(QStringLiteral("userdel"), {user})) << user.toStdString();
        }
        if (groupMade_) {
            EXPECT_TRUE(runTool(QStringLiteral("groupdel"), {group_}));
        }
        if (folderMade_) {
            PayrollDataTest::TearDown();
        }
    }

    // The folder and the files right in it, as support shares them.
    void shareWithGroup(const QString& folder) {
        ASSERT_TRUE(runTool(QStringLiteral("chgrp"), {group_, folder}));
        ASSERT_TRUE(runTool(QStringLiteral("chmod"), {QStringLiteral("2770"), folder}));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        for (const QString& file : files) {
            const QString filePath = QDir(folder).filePath(file);
            ASSERT_TRUE(runTool(QStringLiteral("chgrp"), {group_, filePath}));
            ASSERT_TRUE(runTool(QStringLiteral("chmod"), {QStringLiteral("0660"), filePath}));
        }
    }

    // A clerk with a group of their own, in the clerks' group when `clerk`, and with their own
    // copy of the link settings.
    QString addUser(const QString& user, bool clerk) {
        QStringList arguments{QStringLiteral("--no-create-home"), QStringLiteral("--user-group"),
                              QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin")};
        if (clerk) {
            arguments << QStringLiteral("--groups") << group_;
        }
        EXPECT_TRUE(runTool(QStringLiteral("useradd"), arguments << user)) << user.toStdString();
        users_.append(user);
        const QString home = homeOf(user);
        EXPECT_TRUE(QDir().mkpath(home + QStringLiteral("/registry")));
        const QStringList hives = QDir(path(QStringLiteral("registry"))).entryList(QDir::Files);
        for (const QString& hive : hives) {
            EXPECT_TRUE(QFile::copy(path(QStringLiteral("registry/") + hive),
                                    home + QStringLiteral("/registry/") + hive));
        }
        EXPECT_TRUE(runTool(QStringLiteral("chown"), {QStringLiteral("-R"), user, home}));
        EXPECT_TRUE(runTool(QStringLiteral("chmod"), {QStringLiteral("0700"), home}));
        return user;
    }

    // Outside the shared folders, which the outsider cannot enter.
    QString homeOf(const QString& user) const { return homes_.filePath(user); }

    // quelm-payroll as `user` with umask 077, so that nothing is shared by the umask's grace.
    ProgramRun runAs(const QString& user, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), homeOf(user));
        environment.insert(QStringLiteral("QUELM_REGISTRY"), homeOf(user) + "/registry");
        return quelm::testing::runQuelmPayroll(
            arguments, {.workingFolder = QStringLiteral("/"),
                        .environment = environment,
                        .startedThrough = {QStringLiteral("setpriv"), QStringLiteral("--reuid"),
                                           user, QStringLiteral("--regid"), user,
                                           QStringLiteral("--init-groups"), QStringLiteral("--"),
                                           QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                           QStringLiteral("umask 077 && exec \"$0\" \"$@\"")}});
    }

    QStringList exportArguments() const {
        return {QStringLiteral("export"), QStringLiteral("--data"), folder()};
    }
    QStringList passArguments() const {
        return {QStringLiteral("pass"), path(QStringLiteral("out/APAY.TXT"))};
    }

    QTemporaryDir homes_;
    QString group_;
    bool folderMade_ = false;
    bool groupMade_ = false;
    QStringList users_;
    QString first_;
    QString second_;
    QString outsider_;
};

TEST_F(SharedFoldersCommandTest, ClerksOfTheGroupTakeTurnsAndAnOutsiderIsToldWhatToChange) {
    const std::pair<QString, QStringList> turns[] = {{first_, exportArguments()},
                                                     {first_, passArguments()},
                                                     {second_, passArguments()},
                                                     {second_, exportArguments()}};
    for (const auto& [user, arguments] : turns) {
        const ProgramRun result = runAs(user, arguments);
        EXPECT_EQ(result.exitCode, 0)
            << user.toStdString() << " " << arguments.join(' ').toStdString() << "\n"
            << result.err.toStdString();
    }
    const QList<QList<double>> hours = paymentHours();
    ASSERT_EQ(hours.size(), 2);
    EXPECT_EQ(hours.at(0).front(), 8);
    EXPECT_EQ(hours.at(1).front(), 7.5);
    for (const QStringList& arguments : {passArguments(), QStringList{QStringLiteral("history")},
                                         QStringList{QStringLiteral("undo")}}) {
        const ProgramRun refused = runAs(outsider_, arguments);
        EXPECT_EQ(refused.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("belongs to user")))
            << arguments.join(' ').toStdString() << "\n"
            << refused.err.toStdString();
    }
}

// A journal one clerk made private stops the others with its owner and mode, not a guess.
TEST_F(SharedFoldersCommandTest, AJournalOnlyItsOwnerCanWriteIsNamedWithItsOwnerAndMode) {
    ASSERT_EQ(runAs(first_, exportArguments()).exitCode, 0);
    const QString journal = path(QStringLiteral("payroll.mdb.postings"));
    ASSERT_TRUE(QFileInfo::exists(journal));
    ASSERT_TRUE(runTool(QStringLiteral("chown"), {first_, journal}));
    ASSERT_TRUE(runTool(QStringLiteral("chmod"), {QStringLiteral("0600"), journal}));
    for (const QStringList& arguments : {passArguments(), QStringList{QStringLiteral("history")}}) {
        const ProgramRun refused = runAs(second_, arguments);
        EXPECT_EQ(refused.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("belongs to user %1").arg(first_)) &&
                    refused.err.contains(QStringLiteral("mode 0600")))
            << arguments.join(' ').toStdString() << "\n"
            << refused.err.toStdString();
    }
}

// A company that shuts a clerk out is named with its owner, group and mode wherever the clerk
// meets it, never as a file that is missing or not a company.
TEST_F(SharedFoldersCommandTest, ACompanyAClerkCannotOpenIsNamedWithItsOwnerAndMode) {
    const QString company = path(QStringLiteral("payroll.mdb"));
    const QStringList show{QStringLiteral("company"), QStringLiteral("show"), company};
    const QStringList doctor{QStringLiteral("doctor")};
    const QStringList useIt{QStringLiteral("settings"), QStringLiteral("set"),
                            QStringLiteral("--use-db"), company};
    const auto expectNamed = [](const ProgramRun& run, const QString& owner, const char* mode) {
        const QString said = run.out + run.err;
        EXPECT_TRUE(said.contains(QStringLiteral("belongs to user %1").arg(owner)) &&
                    said.contains(QLatin1String(mode)))
            << said.toStdString();
        for (const char* misleading :
             {"is not a payroll company file", "Database not found", "does not exist"}) {
            EXPECT_FALSE(said.contains(QLatin1String(misleading))) << said.toStdString();
        }
    };

    // The outsider cannot enter the company's folder.
    for (const QStringList& arguments : {show, doctor, passArguments(), useIt}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun run = runAs(outsider_, arguments);
        EXPECT_EQ(run.exitCode, arguments == useIt ? 0 : arguments == doctor ? 1 : 2);
        expectNamed(run, QStringLiteral("root"), "mode 2770");
    }

    // A clerk of the group, with the company made private by another after an export.
    ASSERT_EQ(runAs(first_, exportArguments() << QStringLiteral("--no-link")).exitCode, 0);
    ASSERT_TRUE(runTool(QStringLiteral("chown"), {first_, company}));
    ASSERT_TRUE(runTool(QStringLiteral("chmod"), {QStringLiteral("0600"), company}));
    for (const QStringList& arguments : {show, doctor, passArguments(), useIt}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun run = runAs(second_, arguments);
        EXPECT_EQ(run.exitCode, arguments == useIt ? 0 : arguments == doctor ? 1 : 2);
        expectNamed(run, first_, "mode 0600");
    }
}

}  // namespace
}  // namespace quelm::exporting::testing
