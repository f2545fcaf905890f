// The upgrade program as installers start it: console messages, answers and exit status; and
// its status window.
#include "tests/support/full_disk.h"
#include "tests/support/program_run.h"
#include "tests/upgrade/upgrade_fixture.h"
#include "upgrade/cadwick/main_frm.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace quelm::upgrade::testing {
namespace {

// Runs the built upgrade programs as child processes and judges them only by their stderr lines
// and exit status. The window test at the end builds the form in process instead.
class CadwickTest : public UpgradeTest {
protected:
    void SetUp() override {
        UpgradeTest::SetUp();
        // Codes 1 and 20 are written here; after a full run the test expects only 1 to remain in
        // the backup copy.
        makeAbsenceCodes({1, 20});
        // The release holds a program file, so a test can tell whether anything moved: a stopped
        // run leaves it in the upgrade folder.
        writeFile(QStringLiteral("new/Quelm.exe"), "program");
    }

    // answers defaults to a null array, which leaves QUELM_ANSWERS unset; program selects which
    // built program runs, either Cadwick or the command-line name.
    int runCadwick(const QStringList& arguments, const QByteArray& answers = {},
                   const QString& program = QStringLiteral("Cadwick")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUELM_MESSAGES"), QStringLiteral("console"));
        // With no platform and no display variable, the child has no window to show, and its
        // messages come out as the "kind: text" lines that the tests compare whole.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        // Where no session gave one, Qt would say so on stderr among the boxes.
        QDir().mkpath(path(QStringLiteral("runtime")));
        // Owner-only mode 0700, the mode Qt expects of a runtime folder; any looser mode would
        // bring its own warning onto stderr.
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        // A null array skips the variable, while an empty but non-null one sets it empty. "no" or
        // "retry" gives a one-answer list.
        if (!answers.isNull()) {
            environment.insert(QStringLiteral("QUELM_ANSWERS"), QString::fromUtf8(answers));
        }
        // startedThrough puts a launcher in front of the program; only the data-folder test sets
        // it, and only for the superuser.
        const quelm::testing::ProgramRun run = quelm::testing::runBuiltProgram(
            program, arguments, {.environment = environment, .startedThrough = startedThrough});
        // Only stderr and the exit status are kept for the assertions.
        errors = run.err;
        return run.exitCode;
    }

    QString errors;
    // Empty unless a test fills it, in which case it applies to each later runCadwick call in that
    // test.
    QStringList startedThrough;
};

TEST_F(CadwickTest, WithoutASwitchItSaysSoAndExitsOne) {
    EXPECT_EQ(runCadwick({}), 1);
    EXPECT_EQ(errors, QStringLiteral("error: No Switches Set\n"));
}

TEST_F(CadwickTest, AQuestionTakesItsAnswerFromTheList) {
    // Declining the question is a normal end: exit status 0, with the exiting note after the
    // question.
    EXPECT_EQ(runCadwick({QStringLiteral("/LV12")}, "no"), 0);
    EXPECT_EQ(errors, QStringLiteral("question: Do you wish to install the Vantrel?\n"
                                     "information: Exiting Setup\n"));
}

TEST_F(CadwickTest, AHeldTableIsRetriedAsListedThenCancelledByDefault) {
    // The table stays held for the whole child run, and the hold ends when the test returns.
    db::testing::HeldTable held(folder(), QStringLiteral("abscodes"), QStringLiteral("open"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    // The answer list holds a single "retry"; the second box finds the list spent and takes its
    // default.
    EXPECT_EQ(runCadwick({QStringLiteral("/qmupg"), fresh()}, "retry"), 1);
    const QString box = QStringLiteral(
        "error: Another application appears to be accessing the data files.  Please close down "
        "all copies of Quelm/Pelvane.  Click Retry to check system again or Cancel to stop the "
        "installation.\n");
    EXPECT_EQ(errors, box + box) << "one retry, then the default: Cancel";
    // The cancelled run moved nothing out of the upgrade folder.
    EXPECT_EQ(readFile(fresh() + QStringLiteral("/Quelm.exe")), "program");
}

TEST_F(CadwickTest, AFullRunShowsNoBoxAndExitsZero) {
    // A data updater that exits 0 lets the full run reach its end.
    writeFile(QStringLiteral("new/dbupdate"), "#!/bin/sh\nexit 0\n");
    // writeFile puts the script in the upgrade folder; it needs the execute bit before the run can
    // start it.
    QFile::setPermissions(fresh() + QStringLiteral("/dbupdate"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(runCadwick({QStringLiteral("/qmupg"), fresh()}), 0) << errors.toStdString();
    EXPECT_EQ(errors, QString());
    EXPECT_EQ(readFile(programs() + QStringLiteral("/Quelm.exe")), "program");
    // Of the codes 1 and 20 written in SetUp, only 1 is left in the backup copy after the
    // clean-up.
    EXPECT_EQ(absenceCodes(path(QStringLiteral("data/tmp/abscodes.db"))), QList<int>{1});
}

TEST_F(CadwickTest, TheCommandLineRunsTheSameWorkWithoutAWindow) {
    const QString command = QStringLiteral("quelm-payroll");
    // Under the command-line name, an unknown switch still reports "No Switches Set", but the run
    // ends with status 2, where Cadwick ends with 1.
    EXPECT_EQ(
        runCadwick({QStringLiteral("upgrade"), QStringLiteral("/qmupgX"), fresh()}, {}, command),
        2);
    EXPECT_EQ(errors, QStringLiteral("error: No Switches Set\n"));
    // A library in the release for the link-only run to pick up.
    writeFile(QStringLiteral("new/Vantrel.so"), "link");
    EXPECT_EQ(
        runCadwick({QStringLiteral("upgrade"), QStringLiteral("/Sv10"), fresh()}, {}, command), 0);
    // The /Sv10 run ends with status 0 and a single information line.
    EXPECT_EQ(errors, QStringLiteral("information: No Version of Sage Detected\n"));
}

// A link-only run that meets a full payroll disk says which file it could not install and ends
// with the status of a stopped command.
TEST_F(CadwickTest, AFullPayrollDiskStopsTheCommandWithExitTwo) {
    const QString payroll = path(QStringLiteral("payroll"));
    ASSERT_TRUE(QDir().mkpath(payroll));
    quelm::testing::FullDisk disk(payroll);
    // Unless the payroll folder is the root of its own file system, no small disk lies under it
    // and the full-disk case cannot be made.
    if (QStorageInfo(payroll).rootPath() != payroll) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    const QString appPaths =
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PAYROLL.EXE");
    // The registry names the payroll folder as PAYROLL.EXE's path, and the link-only run installs
    // into that folder.
    registry.createKey(Hive::LocalMachine, appPaths);
    registry.writeString(Hive::LocalMachine, appPaths, QStringLiteral("Path"), payroll);
    writeFile(QStringLiteral("payroll/PAYSDOUI132.DLL"), "old");
    writeFile(QStringLiteral("new/PAYSDOUI132.DLL"), "new");
    // The disk is filled only after both files are written, so the old file is there to be
    // overwritten and the new one waits in the release.
    disk.fill();
    EXPECT_EQ(runCadwick({QStringLiteral("upgrade"), QStringLiteral("/Sv13"), fresh()}, {},
                         QStringLiteral("quelm-payroll")),
              2);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("error: Unable to install PAYSDOUI132.DLL into ") +
                                  payroll))
        << errors.toStdString();
    // The failed install leaves the old file byte for byte.
    EXPECT_EQ(readFile(payroll + QStringLiteral("/PAYSDOUI132.DLL")), "old");
}

// A data folder missing or closed to this user is no other program holding the tables: the window's
// program and the command line say what is wrong and ask nothing.
TEST_F(CadwickTest, ADataFolderMissingOrClosedToTheUserIsSaidAsItIs) {
    const QString closed = folder();
    const QString missing = path(QStringLiteral("gone"));
    // Mode 0000 on the data folder. The guard gives the owner back full rights when the test ends,
    // even after a failed expectation, so the temporary folder can be removed.
    ASSERT_TRUE(QFile::setPermissions(closed, {}));
    const auto open = qScopeGuard([&] {
        QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (::geteuid() == 0) {  // the superuser, held to the files' modes as any user is
        // setpriv drops from the bounding set the two capabilities that let the superuser pass
        // over file modes, so the closed folder is closed to the child as well.
        startedThrough = QStringList{
            QStringLiteral("setpriv"),
            QStringLiteral("--bounding-set=-dac_override,-dac_read_search"), QStringLiteral("--")};
    }
    // Each program with its own status for the same failure: 1 for the window's program, 2 for the
    // command line.
    const struct {
        QString program;
        QStringList arguments;
        int exitCode;
    } programs[] = {
        {QStringLiteral("Cadwick"), {QStringLiteral("/qmupg"), fresh()}, 1},
        {QStringLiteral("quelm-payroll"),
         {QStringLiteral("upgrade"), QStringLiteral("/qmupg"), fresh()},
         2},
    };
    for (const auto& run : programs) {
        SCOPED_TRACE(run.program.toStdString());
        // The ini is rewritten on each pass, since every pass first tries the missing folder and
        // then the closed one.
        writeIni(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"), missing);
        EXPECT_EQ(runCadwick(run.arguments, {}, run.program), run.exitCode);
        EXPECT_EQ(errors, QStringLiteral("error: The Quelm data folder %1 does not exist.  The "
                                         "Upgrade will now terminate.\n")
                              .arg(missing));

        writeIni(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"), closed);
        EXPECT_EQ(runCadwick(run.arguments, {}, run.program), run.exitCode);
        // Only the start of the message is fixed: the owner's name that follows depends on the
        // account running the tests.
        EXPECT_TRUE(errors.startsWith(QStringLiteral("error: This user may not read the Quelm "
                                                     "data folder: the folder %1 belongs to user ")
                                          .arg(closed)))
            << errors.toStdString();
        // The "0000" matches the empty permission set given to the folder above.
        EXPECT_TRUE(errors.contains(QStringLiteral(" with mode 0000; "))) << errors.toStdString();
        // Neither failure moved the program out of the upgrade folder.
        EXPECT_EQ(readFile(fresh() + QStringLiteral("/Quelm.exe")), "program");
    }
}

// Settings that cannot be read stop the run before it starts, naming the file.
TEST_F(CadwickTest, AnIniFileThatIsNoRegularFileStopsTheRunNamingIt) {
    const QString ini = path(QStringLiteral("windows/Quelm.Ini"));
    ASSERT_TRUE(QFile::remove(ini));
    // A FIFO is no regular file, and opening it to read would wait for a writer, so the test
    // passes only if the run names the file and ends instead of blocking.
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    EXPECT_EQ(runCadwick({QStringLiteral("/qmupg"), fresh()}), 1);
    EXPECT_EQ(errors, QStringLiteral("error: Cannot read the ini file ") + ini +
                          QStringLiteral(": it is not a regular file.  The Upgrade will now "
                                         "terminate.\n"));
    // Nothing was moved before the run ended.
    EXPECT_EQ(readFile(fresh() + QStringLiteral("/Quelm.exe")), "program");
}

TEST_F(CadwickTest, TheStatusWindowWaitsUntilItShowsThenWorksAndEnds) {
    // The form gets the fixture's messages, registry and starter and an empty argument list, so
    // its run finds no switch.
    TMainFrm form(messages, registry, starter, {}, fresh(), false);
    EXPECT_EQ(form.objectName(), QStringLiteral("MainFrm"));
    EXPECT_EQ(form.size(), QSize(298, 78));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* label = form.findChild<QLabel*>(QStringLiteral("StatusLbl"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Checking System.  Please Wait ...."));
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().italic());
    ASSERT_NE(form.findChild<QFrame*>(QStringLiteral("Bevel1")), nullptr);
    auto* timer = form.findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    // The run already has its status when construction ends, before anything is shown.
    EXPECT_EQ(form.run().statusCode(), kNoSwitches) << "prepared as the window is made";

    QSignalSpy finished(&form, &TMainFrm::runFinished);
    // The 1.5-second wait is longer than the 1000 ms timer interval, so a run started before show
    // would have finished within it.
    EXPECT_FALSE(finished.wait(1500)) << "nothing happens while the window is not shown";
    EXPECT_TRUE(messages.shown().isEmpty());
    form.show();
    // Once shown, the run finishes within 3 seconds and gives its one message.
    EXPECT_TRUE(finished.wait(3000));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("No Switches Set")});
    // The form hides itself when the run is over.
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace quelm::upgrade::testing
