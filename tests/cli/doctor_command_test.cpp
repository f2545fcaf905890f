// quelm-payroll doctor over a whole installation: link settings, company, ini files, data folder,
// export folder and link library; each broken installation fails exactly its own check.

#include "export/pay_periods.h"
#include "link/link_settings.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"
#include "platform/profile/profile_file.h"
#include "platform/registry/registry.h"
#include "tests/export/payroll_data_fixture.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

#include <functional>

namespace quelm::cli::testing {
namespace {

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;

// An installation where every check passes: link settings of user MANAGER for payroll.mdb, the
// export's tables in the data folder named by DBPath, an export folder chosen.
class DoctorCommandTest : public exporting::testing::PayrollDataTest {
public:
    // Writes one value into Quelm.Ini through the profile file layer; being static, it can be
    // called without a test object, as the export-folder case does.
    static void setIni(const QString& section, const QString& key, const QString& value) {
        profile::ProfileFile(QStringLiteral("Quelm.Ini")).writeString(section, key, value);
    }
    // Public so that writeAliasFile and the broken-case lambdas, which live outside the class, can
    // reach the test's paths and registry.
    QString at(const QString& name) const { return path(name); }
    Registry& settings() { return registry; }

protected:
    void SetUp() override {
        PayrollDataTest::SetUp();
        makeYears({2024});
        makeGroups({{1, "Hourly", exporting::PayPeriodKind::Weekly, 0, {2023, 4, 3}}});
        makeEmployees();
        makePayrollCompany({{1, "1001", "Ann", "Lee", "A", {{101, 12.5, 12.5, 0}}}});
        // The export folder is made before its name is stored under Dir, so the export folder
        // check finds it present.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
        // DBPath names the fixture's data folder, where the export's tables were made, so the data
        // folder check passes.
        setIni(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"), folder());
    }

    // The outcome of each check by name, from the JSON report.
    static QMap<QString, QString> outcomes(const ProgramRun& run) {
        QMap<QString, QString> byName;
        // Output that is not a JSON object with a "checks" array gives an empty map, so every
        // later lookup yields an empty string and the comparisons fail instead of crashing.
        const QJsonArray checks =
            QJsonDocument::fromJson(run.out.toUtf8()).object().value("checks").toArray();
        for (const QJsonValue& check : checks) {
            // A name that appears twice keeps only its last status.
            byName.insert(check["name"].toString(), check["status"].toString());
        }
        return byName;
    }

    // The test's settings live in its own "registry" folder; the hive files the cases remove or
    // chmod are found through this object.
    Registry registry{path(QStringLiteral("registry"))};
};

// An alias QSRV whose server's socket is not there.
void writeAliasFile(DoctorCommandTest& test, const QByteArray& extra = {}) {
    // Writes the alias QSRV with CRLF lines; its socket path lies in the test folder and is never
    // created, so the server cannot be reached.
    QFile file(test.at(QStringLiteral("windows/QUELMDB.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // `extra` is appended after the section's lines, so a case can add a broken line.
    file.write("[QSRV]\r\nDBTYPE=MYSQL\r\nDatabase=quelm\r\nUser=clerk\r\nSocket=" +
               QFile::encodeName(test.at(QStringLiteral("no.sock"))) + "\r\n" + extra);
}

TEST_F(DoctorCommandTest, AWholeInstallationPassesEveryCheckAndChangesNothing) {
    // The company store's contents before the run; they must be the same afterwards, so doctor
    // only reads the company.
    const QByteArray before = payroll::companyStoreJson(path(QStringLiteral("payroll.mdb")));
    const ProgramRun run = runQuelmPayroll({QStringLiteral("doctor")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Each check must give exactly one line that starts with its name and ": ok: ", the caret
    // anchoring it at the line start.
    for (const char* check : {"registry", "settings", "lock file", "company", "data folder",
                              "export folder", "RemoteSage", "link library", "display plugin"}) {
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^%1: ok: ").arg(check))).size(),
                  1)
            << check << "\n"
            << run.out.toStdString();
    }
    EXPECT_TRUE(run.out.contains(QStringLiteral("user MANAGER logged in and out")));
    EXPECT_EQ(payroll::companyStoreJson(path(QStringLiteral("payroll.mdb"))), before);
}

// Each part not set up is said as such; with no link settings at all the set-up itself fails.
TEST_F(DoctorCommandTest, NothingSetUpFailsTheSetUpAndSaysEachPart) {
    // Removing the current user's hive and QUELM.INI leaves no link settings and no ini file.
    QFile::remove(registry.hiveFile(Hive::CurrentUser));
    QFile::remove(path(QStringLiteral("windows/QUELM.INI")));
    const ProgramRun run = runQuelmPayroll({QStringLiteral("doctor"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    const QMap<QString, QString> byName = outcomes(run);
    for (const char* check : {"registry", "settings", "company", "lock file", "alias file",
                              "data folder", "export folder"}) {
        EXPECT_EQ(byName.value(QLatin1String(check)), QStringLiteral("not set up")) << check;
    }
    // The link library passes even with nothing set up.
    EXPECT_EQ(byName.value(QStringLiteral("link library")), QStringLiteral("ok"));
    EXPECT_EQ(byName.value(QStringLiteral("set-up")), QStringLiteral("failing"));
    // A second run without --json checks the text form of the same failure, including that it
    // names a fix.
    const ProgramRun text = runQuelmPayroll({QStringLiteral("doctor")});
    EXPECT_TRUE(text.out.contains(
        QStringLiteral("set-up: FAILING: not set up: this user has no link settings yet; fix: ")))
        << text.out.toStdString();
}

// A data folder that is an alias is checked as the alias's server, never as a missing folder;
// every alias needs Qt's MySQL driver.
TEST_F(DoctorCommandTest, ADataFolderThatIsAnAliasIsCheckedOnItsServer) {
    writeAliasFile(*this);
    // DBPath now names the alias instead of a folder.
    setIni(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"), QStringLiteral("QSRV"));
    const ProgramRun run = runQuelmPayroll({QStringLiteral("doctor")});
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = run.out.split(u'\n');
    EXPECT_EQ(lines.filter(QStringLiteral("SQL driver: ok: ")).size(), 1) << run.out.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("server QSRV: FAILING: ")).size(), 1);
    EXPECT_EQ(lines
                  .filter(QStringLiteral("data folder: FAILING: DBPath QSRV is an alias whose "
                                         "server fails (see server QSRV)"))
                  .size(),
              1)
        << run.out.toStdString();
    // No line may report the alias as a folder that does not exist.
    EXPECT_FALSE(run.out.contains(QStringLiteral("does not exist")));
}

// Without the platform plugin the windows need, every window would stop.
TEST_F(DoctorCommandTest, AMissingDisplayPluginFails) {
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    // The variable names a display plugin that is not installed, so the display plugin check must
    // fail.
    qputenv("QT_QPA_PLATFORM", "nosuchdisplay");
    const ProgramRun run = runQuelmPayroll({QStringLiteral("doctor")});
    // Restored right after the run, before any expectation, so later tests see the saved value.
    qputenv("QT_QPA_PLATFORM", saved);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("display plugin: FAILING: ")) &&
                run.out.contains(QStringLiteral("libqnosuchdisplay.so is not installed")) &&
                run.out.contains(QStringLiteral("fix: install the package qt6-qpa-plugins")))
        << run.out.toStdString();
}

// With settings a run made from defaults, the company they name is no company of this system:
// every error citing it says it is the default of an empty set-up, and doctor says none is chosen.
TEST_F(DoctorCommandTest, TheDefaultCompanyOfAnEmptySetUpIsCalledSo) {
    // With the hive gone, the next run starts from default settings.
    QFile::remove(registry.hiveFile(Hive::CurrentUser));
    const QString file = at(QStringLiteral("APAY.TXT"));
    QFile hours(file);
    ASSERT_TRUE(hours.open(QIODevice::WriteOnly));
    // One hours line for employee 1001, so pass has a file to read.
    hours.write("1001,1,008.00\r\n");
    hours.close();
    // The first run writes the default settings and stops.
    ASSERT_EQ(runQuelmPayroll({QStringLiteral("pass"), file}).exitCode, 2);
    const QString note = QStringLiteral("is the default company of an empty set-up");
    // Both pass and history must cite the default company with the note and exit 2.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("pass"), file}, QStringList{QStringLiteral("history")}}) {
        const ProgramRun run = runQuelmPayroll(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(note)) << run.err.toStdString();
    }
    const ProgramRun doctor = runQuelmPayroll({QStringLiteral("doctor")});
    EXPECT_TRUE(doctor.out.contains(QStringLiteral("company: FAILING: no company chosen: ")))
        << doctor.out.toStdString();
    EXPECT_TRUE(doctor.out.contains(QStringLiteral("fix: quelm-payroll settings set --use-db")));
}

// One way to break an installation: name becomes the test's name suffix, failingCheck is the only
// check expected to fail afterwards, and breakIt changes the passing installation SetUp made.
struct BrokenCase {
    const char* name;
    const char* failingCheck;
    std::function<void(DoctorCommandTest&)> breakIt;
};

class DoctorBrokenTest : public DoctorCommandTest,
                         public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(DoctorBrokenTest, FailsExactlyItsCheckWithTheCauseAndTheFix) {
    // Broken first, so both runs below see the same broken installation.
    GetParam().breakIt(*this);
    const ProgramRun json = runQuelmPayroll({QStringLiteral("doctor"), QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, 1) << json.out.toStdString() << json.err.toStdString();
    QStringList failing;
    // Collects every failing check; the map is ordered by name, so several failures would appear
    // in name order.
    for (const auto& [name, outcome] : outcomes(json).asKeyValueRange()) {
        if (outcome == QLatin1String("failing")) {
            failing.append(name);
        }
    }
    // Exactly the case's own check must fail; any other failing check breaks this expectation.
    EXPECT_EQ(failing, QStringList{QLatin1String(GetParam().failingCheck)})
        << json.out.toStdString();
    const ProgramRun text = runQuelmPayroll({QStringLiteral("doctor")});
    EXPECT_EQ(text.exitCode, 1);
    const QStringList lines =
        text.out.split(u'\n').filter(QString::fromLatin1(GetParam().failingCheck) + ": FAILING: ");
    // An ASSERT, so front() below is reached only when there is one line.
    ASSERT_EQ(lines.size(), 1) << text.out.toStdString();
    // The failing line must carry its remedy after "; fix: ".
    EXPECT_TRUE(lines.front().contains(QStringLiteral("; fix: "))) << lines.front().toStdString();
}

// Writes one named value under the link settings key of the current user's hive.
void setSetting(DoctorCommandTest& test, const char* name, const QString& value) {
    test.settings().writeString(Hive::CurrentUser, QLatin1String(kLinkSettingsKey),
                                QLatin1String(name), value);
}

INSTANTIATE_TEST_SUITE_P(
    Installations, DoctorBrokenTest,
    ::testing::Values(
        BrokenCase{"HiveReadableByOthers", "registry",
                   [](DoctorCommandTest& test) {
                       ::chmod(QFile::encodeName(test.settings().hiveFile(Hive::CurrentUser)),
                               0644);
                   }},
        BrokenCase{"NoUser", "settings",
                   [](DoctorCommandTest& test) { setSetting(test, "User", QString()); }},
        BrokenCase{"SamePositionTwice", "settings",
                   [](DoctorCommandTest& test) { setSetting(test, "HoursPos", "1"); }},
        BrokenCase{
            "CompanyGone", "company",
            [](DoctorCommandTest& test) { QFile::remove(test.at(QStringLiteral("payroll.mdb"))); }},
        BrokenCase{"WrongPassword", "company",
                   [](DoctorCommandTest& test) {
                       // Saves fresh settings for user MANAGER whose password does not open the
                       // company, with payroll.mdb as the only database listed.
                       SetupSettings settings;
                       settings.user = "MANAGER";
                       settings.password = "wrong";
                       settings.databases = {{test.at(QStringLiteral("payroll.mdb")), true}};
                       saveSetupSettings(test.settings(), settings);
                   }},
        BrokenCase{"LockFileUnusable", "lock file",
                   [](DoctorCommandTest& test) {
                       // The lock file is replaced by a folder of the same name, so it cannot be
                       // used as a file.
                       const QString lock = test.at(QStringLiteral("payroll.mdb.lck"));
                       QFile::remove(lock);
                       QDir().mkpath(lock);
                   }},
        BrokenCase{"IniNotARegularFile", "ini file Quelm.Ini",
                   [](DoctorCommandTest& test) {
                       // The ini file is removed and a named pipe made in its place, so the name
                       // exists but is not a regular file.
                       const QString ini = test.at(QStringLiteral("windows/QUELM.INI"));
                       QFile::remove(ini);
                       ::mkfifo(QFile::encodeName(ini).constData(), 0600);
                   }},
        BrokenCase{"DataFolderGone", "data folder",
                   [](DoctorCommandTest& test) {
                       // DBPath names a folder that is never made.
                       DoctorCommandTest::setIni("DatabaseEngine", "DBPath",
                                                 test.at(QStringLiteral("gone")));
                   }},
        BrokenCase{"TableMissing", "data folder",
                   [](DoctorCommandTest& test) {
                       // Only one table file is removed; the data folder itself remains.
                       QFile::remove(test.at(QStringLiteral("data/groupnm.db")));
                   }},
        BrokenCase{"AliasFileBroken", "alias file",
                   [](DoctorCommandTest& test) { writeAliasFile(test, "not a line\r\n"); }},
        BrokenCase{"AliasServerNotThere", "server QSRV",
                   [](DoctorCommandTest& test) { writeAliasFile(test); }},
        BrokenCase{"SettingsUnreadable", "settings",
                   [](DoctorCommandTest& test) { setSetting(test, "Password", "ZZ"); }},
        BrokenCase{"ExportFolderGone", "export folder",
                   [](DoctorCommandTest&) {
                       // Dir names a folder that does not exist.
                       DoctorCommandTest::setIni("Payroll", "Dir", "/nowhere/at/all");
                   }}),
    [](const ::testing::TestParamInfo<BrokenCase>& installation) {
        // gtest appends this name to each instantiated test's name.
        return installation.param.name;
    });

}  // namespace
}  // namespace quelm::cli::testing
