// Link-only runs: the payroll link file sets, their backups, dates and registrations.
#include "tests/support/full_disk.h"
#include "tests/upgrade/upgrade_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

#include <thread>

namespace quelm::upgrade::testing {
namespace {

// Two fixed UTC modification times: the old one for the payroll's copies and the new one for the
// release's copies, so tests can tell from the date alone whether a move or backup kept a file's
// time.
const QDateTime kOldDate(QDate(2019, 4, 1), QTime(9, 30), Qt::UTC);
const QDateTime kNewDate(QDate(2024, 11, 5), QTime(14, 0), Qt::UTC);

// Fixture for runs that install link files: it points the App Paths key's Path value at a payroll
// folder, sets the register command in the ini, and starts each test from its own "started"
// folder.
class LinkInstallTest : public UpgradeTest {
protected:
    void SetUp() override {
        UpgradeTest::SetUp();
        // The payroll folder is created before the registry value that names it is written.
        QDir().mkpath(payroll());
        registry.createKey(Hive::LocalMachine, kAppPaths);
        registry.writeString(Hive::LocalMachine, kAppPaths, QStringLiteral("Path"), payroll());
        // The command's two words are what registered() expects at the start of every recorded
        // call.
        writeIni(QStringLiteral("Upgrade"), QStringLiteral("RegisterCommand"),
                 QStringLiteral("register-tool --quiet"));
        // Runs that read no folders work relative to the folder they are started in.
        QDir().mkpath(path(QStringLiteral("started")));
        // The process-wide current folder is saved before it is changed, because TearDown must
        // restore it; otherwise later tests in the same process would start inside this test's
        // "started" folder.
        savedCurrent = QDir::currentPath();
        QDir::setCurrent(path(QStringLiteral("started")));
    }
    void TearDown() override {
        // Restored before the base TearDown runs, reversing the order of SetUp.
        QDir::setCurrent(savedCurrent);
        UpgradeTest::TearDown();
    }

    QString savedCurrent;
    QString payroll() const { return path(QStringLiteral("payroll")); }
    // The backup folder lies under the data folder, not inside the payroll folder.
    QString backup() const { return path(QStringLiteral("data/SageBacktmp")); }

    // A file of the new release in the upgrade folder, and the payroll's copy it replaces.
    void release(const QStringList& names) {
        // Each file's bytes are "new " or "old " plus its name, e.g. "old PAYSDO180.DLL", so a
        // test can tell which copy sits where by reading it.
        for (const QString& name : names) {
            stamp(writeFile(QStringLiteral("new/") + name, "new " + name.toUtf8()), kNewDate);
            stamp(writeFile(QStringLiteral("payroll/") + name, "old " + name.toUtf8()), kOldDate);
        }
    }
    // Opens read-write because setting the file time needs a writable handle; a failed ASSERT here
    // returns only from this helper, not from the calling test.
    static void stamp(const QString& file, const QDateTime& date) {
        QFile opened(file);
        ASSERT_TRUE(opened.open(QIODevice::ReadWrite));
        ASSERT_TRUE(opened.setFileTime(date, QFileDevice::FileModificationTime));
    }
    // Returns the file names handed to the register command, in call order. A call recorded as
    // {"register-tool", "--quiet", "/t/payroll/PAYSDO224.DLL"} yields "PAYSDO224.DLL"; a call
    // without a third word yields an empty name.
    QStringList registered() const {
        QStringList files;
        for (const QStringList& call : starter.calls) {
            EXPECT_EQ(call.mid(0, 2),
                      (QStringList{QStringLiteral("register-tool"), QStringLiteral("--quiet")}));
            files.append(QFileInfo(call.value(2)).fileName());
        }
        return files;
    }

    const QString kAppPaths =
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PAYROLL.EXE");
    // Every vendor library any switch can install; the installed-file check walks this order and
    // sorts the expected set by it.
    const QStringList kEveryVendorFile = {QStringLiteral("Paydbl.dll"),
                                          QStringLiteral("PaySDOUI121.dll"),
                                          QStringLiteral("PaySdo121.dll"),
                                          QStringLiteral("PAYSDOUI132.DLL"),
                                          QStringLiteral("PAYSDO132.DLL"),
                                          QStringLiteral("PAYSDOUI180.DLL"),
                                          QStringLiteral("PAYSDO180.DLL"),
                                          QStringLiteral("PAYSDOUI190.DLL"),
                                          QStringLiteral("PAYSDO190.DLL"),
                                          QStringLiteral("PAYSDOUI224.DLL"),
                                          QStringLiteral("PAYSDO224.DLL"),
                                          QStringLiteral("Plimsey.so"),
                                          QStringLiteral("SagePayrollApplicationContexts.dll")};
};

// One command-line switch and what it must leave behind.
struct SetCase {
    const char* name;
    bool readsFolders;       // from Quelm.Ini; without, the folder it is started in is used
    QStringList installed;   // new in the payroll folder afterwards
    QStringList registered;  // in the order they were registered
    // Installed names whose new copy must still be in the upgrade folder afterwards; every other
    // installed name must be gone from it.
    QStringList keptInUpgradeFolder;
};

// Runs the same body once per entry of kSets.
class FileSetTest : public LinkInstallTest, public ::testing::WithParamInterface<SetCase> {};

// The two oldest switches read no folders; /Sv10 installs and registers nothing, and every other
// set registers only its non-UI object library and Plimsey.so.
const SetCase kSets[] = {
    {"/Sv10", false, {}, {}, {}},
    {"/Sv12",
     false,
     {"Paydbl.dll", "Plimsey.so", "PaySDOUI121.dll", "PaySdo121.dll"},
     {"Plimsey.so", "PaySdo121.dll"},
     {"Plimsey.so", "PaySDOUI121.dll", "PaySdo121.dll"}},
    {"/Sv13",
     true,
     {"PAYSDOUI132.DLL", "PAYSDO132.DLL", "Plimsey.so"},
     {"PAYSDO132.DLL", "Plimsey.so"},
     {}},
    {"/Sv180",
     true,
     {"PAYSDOUI180.DLL", "PAYSDO180.DLL", "Plimsey.so"},
     {"PAYSDO180.DLL", "Plimsey.so"},
     {}},
    {"/Sv190",
     true,
     {"PAYSDOUI190.DLL", "PAYSDO190.DLL", "Plimsey.so", "SagePayrollApplicationContexts.dll"},
     {"PAYSDO190.DLL", "Plimsey.so"},
     {}},
    {"/Sv2204",
     true,
     {"PAYSDOUI224.DLL", "PAYSDO224.DLL", "Plimsey.so", "SagePayrollApplicationContexts.dll"},
     {"PAYSDO224.DLL", "Plimsey.so"},
     {}},
};

// Every vendor file is released, so a switch that installs too much shows up as an unexpected "new
// " copy.
TEST_P(FileSetTest, InstallsExactlyItsSetAndRegistersInOrder) {
    release(kEveryVendorFile);
    writeFile(QStringLiteral("new/Vantrel.so"), "link");
    writeFile(QStringLiteral("new/Ostrum.so"), "export");
    run({QLatin1String(GetParam().name), fresh()});
    // On failure the texts of the shown messages are printed, joined by '|'.
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(view.statuses, QStringList{QStringLiteral("Moving Sage Files ...")});

    QStringList installedNew;
    for (const QString& name : kEveryVendorFile) {
        const QByteArray bytes = readFile(payroll() + QLatin1Char('/') + name);
        if (bytes.startsWith("new ")) {
            installedNew.append(name);
            if (name != QLatin1String("Paydbl.dll")) {  // plain moves keep no date
                EXPECT_EQ(QFileInfo(payroll() + QLatin1Char('/') + name).lastModified(), kNewDate)
                    << name.toStdString();
            }
        } else {
            EXPECT_EQ(bytes, "old " + name.toUtf8()) << "untouched " << name.toStdString();
        }
    }
    QStringList expected = GetParam().installed;
    // The expected set is sorted by position in kEveryVendorFile to match the order installedNew
    // was built in; for /Sv12, indices 0, 11, 1 and 2 become Paydbl.dll, PaySDOUI121.dll,
    // PaySdo121.dll, Plimsey.so.
    std::sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        return kEveryVendorFile.indexOf(a) < kEveryVendorFile.indexOf(b);
    });
    EXPECT_EQ(installedNew, expected);
    // Compared unsorted, so the order of registration counts.
    EXPECT_EQ(registered(), GetParam().registered);

    // For /Sv12 only Paydbl.dll must leave the upgrade folder; the other three installed files
    // must remain there as well.
    for (const QString& name : GetParam().installed) {
        const bool kept = GetParam().keptInUpgradeFolder.contains(name);
        EXPECT_EQ(QFileInfo::exists(fresh() + QLatin1Char('/') + name), kept) << name.toStdString();
    }
    // Every run puts the link and export libraries into the program folder.
    const QString programFolder =
        GetParam().readsFolders ? programs() : path(QStringLiteral("started"));
    EXPECT_EQ(readFile(programFolder + QStringLiteral("/Vantrel.so")), "link");
    EXPECT_EQ(readFile(programFolder + QStringLiteral("/Ostrum.so")), "export");
    const QString dataFolder = GetParam().readsFolders ? folder() : path(QStringLiteral("started"));
    // Expected for every switch, including /Sv10, which installs nothing.
    EXPECT_TRUE(QFileInfo(dataFolder + QStringLiteral("/SageBacktmp")).isDir());
}

INSTANTIATE_TEST_SUITE_P(Switches, FileSetTest, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SetCase>& tested) {
                             // Drops the leading slash, e.g. "/Sv2204" becomes "Sv2204", since
                             // test names may hold only letters, digits and underscores.
                             return std::string(tested.param.name).substr(1);
                         });

TEST_F(LinkInstallTest, TheBackupKeepsThePayrollsOldFilesWithTheirDates) {
    release({QStringLiteral("PAYSDOUI224.DLL"), QStringLiteral("PAYSDO224.DLL"),
             QStringLiteral("Plimsey.so"), QStringLiteral("SagePayrollApplicationContexts.dll")});
    run({QStringLiteral("/Sv2204"), fresh()});
    // QMap keys come back sorted by code point: "PAYSDO224.DLL" precedes "PAYSDOUI224.DLL" because
    // '2' < 'U', and both precede "Plimsey.so" because 'A' < 'l'.
    const QMap<QString, QByteArray> saved = contents(backup());
    EXPECT_EQ(saved.keys(),
              (QStringList{QStringLiteral("PAYSDO224.DLL"), QStringLiteral("PAYSDOUI224.DLL"),
                           QStringLiteral("Plimsey.so"),
                           QStringLiteral("SagePayrollApplicationContexts.dll")}));
    for (auto file = saved.cbegin(); file != saved.cend(); ++file) {
        EXPECT_EQ(file.value(), "old " + file.key().toUtf8());
        // The backup must keep the old modification time, not the time it was written.
        EXPECT_EQ(QFileInfo(backup() + QLatin1Char('/') + file.key()).lastModified(), kOldDate);
    }
}

// The first run backs up three files; the second, with one new file, must clear them and leave
// only PAYSDOUI190.DLL.
TEST_F(LinkInstallTest, ASecondRunLeavesOnlyTheLatestBackup) {
    release({QStringLiteral("PAYSDOUI180.DLL"), QStringLiteral("PAYSDO180.DLL"),
             QStringLiteral("Plimsey.so")});
    run({QStringLiteral("/Sv180"), fresh()});
    // ASSERT so the second run is judged only once the first has really produced a backup.
    ASSERT_TRUE(QFileInfo::exists(backup() + QStringLiteral("/PAYSDO180.DLL")));
    release({QStringLiteral("PAYSDOUI190.DLL")});
    run({QStringLiteral("/Sv190"), fresh()});
    EXPECT_EQ(contents(backup()).keys(), QStringList{QStringLiteral("PAYSDOUI190.DLL")});
}

TEST_F(LinkInstallTest, AFileMissingFromTheReleaseLeavesThePayrollsCopyInPlace) {
    // Only the UI library is released, so the payroll's object library must be neither replaced,
    // backed up nor registered.
    writeFile(QStringLiteral("payroll/PAYSDO224.DLL"), "old objects");
    writeFile(QStringLiteral("new/PAYSDOUI224.DLL"), "new ui");
    run({QStringLiteral("/Sv2204"), fresh()});
    EXPECT_EQ(readFile(payroll() + QStringLiteral("/PAYSDO224.DLL")), "old objects");
    EXPECT_FALSE(QFileInfo::exists(backup() + QStringLiteral("/PAYSDO224.DLL")));
    EXPECT_EQ(registered(), QStringList()) << "nothing new to register";
}

TEST_F(LinkInstallTest, WithoutAPayrollOnlyTheQuelmSideIsInstalled) {
    // Deleting the App Paths key leaves no payroll to find.
    registry.deleteKey(Hive::LocalMachine, kAppPaths);
    release({QStringLiteral("PAYSDO224.DLL")});
    writeFile(QStringLiteral("new/Vantrel.so"), "link");
    run({QStringLiteral("/Sv2204"), fresh()});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("No Version of Sage Detected")});
    EXPECT_EQ(messages.shown().at(0).kind, MessageKind::Information);
    // The vendor library stays in the upgrade folder while the link library still reaches
    // programs().
    EXPECT_TRUE(QFileInfo::exists(fresh() + QStringLiteral("/PAYSDO224.DLL")));
    EXPECT_EQ(readFile(programs() + QStringLiteral("/Vantrel.so")), "link");
    EXPECT_TRUE(starter.calls.isEmpty());
}

TEST_F(LinkInstallTest, ABackupThatCannotBeEmptiedStopsTheInstallation) {
    // When makeUndeletable reports failure, the test is skipped rather than failed.
    if (!makeUndeletable(writeFile(QStringLiteral("data/SageBacktmp/PAYSDO180.DLL"), "old"))) {
        GTEST_SKIP() << "no file here can be made undeletable";
    }
    release({QStringLiteral("PAYSDO224.DLL")});
    run({QStringLiteral("/Sv2204"), fresh()});
    // The message holds two spaces before "The Upgrade".
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Unable to delete files from ") + backup() +
                          QStringLiteral(".  The Upgrade will now terminate.")});
    // Stopping leaves the payroll copy old and the new copy waiting in the upgrade folder.
    EXPECT_EQ(readFile(payroll() + QStringLiteral("/PAYSDO224.DLL")), "old PAYSDO224.DLL");
    EXPECT_TRUE(QFileInfo::exists(fresh() + QStringLiteral("/PAYSDO224.DLL")));
}

TEST_F(LinkInstallTest, ABackupFolderThatCannotBeMadeStopsTheInstallation) {
    // A plain file at the backup path makes creating that folder fail.
    writeFile(QStringLiteral("data/SageBacktmp"), "a file, not a folder");
    release({QStringLiteral("PAYSDO224.DLL")});
    run({QStringLiteral("/Sv2204"), fresh()});
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Unable to create directory (") + backup() +
                          QStringLiteral(").  The Upgrade will now terminate.")});
    EXPECT_EQ(readFile(payroll() + QStringLiteral("/PAYSDO224.DLL")), "old PAYSDO224.DLL");
}

TEST_F(LinkInstallTest, TheRegisterCommandIsReallyStartedWithTheLibrarysPath) {
    // The script appends its first argument to a "calls" file beside itself, which is the same
    // file that path("calls") names.
    const QString script = writeFile(QStringLiteral("register.sh"),
                                     "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/calls\"\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    writeIni(QStringLiteral("Upgrade"), QStringLiteral("RegisterCommand"), script);
    release({QStringLiteral("PAYSDO224.DLL")});
    // A real detached starter replaces the recording one, so the command actually runs.
    DetachedProgramStarter real;
    run({QStringLiteral("/Sv2204"), fresh()}, &real);
    const QString calls = path(QStringLiteral("calls"));
    // The program runs detached, so the test polls up to 100 times at 50 ms, about 5 seconds,
    // until the file has content.
    for (int wait = 0; wait < 100 && readFile(calls).isEmpty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Exactly one line holding the full payroll path: only PAYSDO224.DLL was registered, and its
    // argument is absolute.
    EXPECT_EQ(readFile(calls), (payroll() + QStringLiteral("/PAYSDO224.DLL\n")).toUtf8());
}

// A disk that fills up at any byte of any file the run writes: each payroll file is afterwards
// its old or its new self, the old one of every replaced file lies whole in the backup, no new
// file is lost, only installed files are registered, and a run that did not install everything
// says so.
TEST_F(LinkInstallTest, AWriteFailingAtAnyByteLeavesEachFileOldOrNewAndSaysSo) {
    // Old files are 20, 24 and 28 bytes and new ones 40, 46 and 52; the link library is 45 bytes.
    const QStringList names = {QStringLiteral("PAYSDOUI132.DLL"), QStringLiteral("PAYSDO132.DLL"),
                               QStringLiteral("Plimsey.so")};
    QMap<QString, QByteArray> oldFiles;
    QMap<QString, QByteArray> newFiles;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Distinct fill bytes per file, 'a' to 'c' for old and 'A' to 'C' for new, so a file
        // landing under the wrong name is caught.
        oldFiles.insert(names.at(i), QByteArray(20 + 4 * i, static_cast<char>('a' + i)));
        newFiles.insert(names.at(i), QByteArray(40 + 6 * i, static_cast<char>('A' + i)));
    }
    const QByteArray library(45, 'L');
    // Limits run from 0 to 53, one past the largest file written.
    for (qint64 limit = 0; limit <= 53; ++limit) {
        // Every limit starts from empty folders, so files left by the previous limit cannot pass
        // the checks.
        for (const QString& place : {payroll(), fresh(), backup(), programs()}) {
            QDir(place).removeRecursively();
            QDir().mkpath(place);
        }
        for (const QString& name : names) {
            writeFile(QStringLiteral("payroll/") + name, oldFiles.value(name));
            writeFile(QStringLiteral("new/") + name, newFiles.value(name));
        }
        writeFile(QStringLiteral("new/Vantrel.so"), library);
        // Messages and recorded calls are cleared before each run so that each limit is judged
        // only on its own output.
        messages.clear();
        starter.calls.clear();
        {
            // Scoped, so the limit is lifted before the results are read back.
            const WriteLimit disk(limit);
            run({QStringLiteral("/Sv13"), fresh()});
        }
        const std::string at = "failing at byte " + std::to_string(limit);
        // Starts as whether the link library arrived whole; any vendor file still old makes the
        // run incomplete.
        bool complete = readFile(programs() + QStringLiteral("/Vantrel.so")) == library;
        QStringList installed;
        for (const QString& name : names) {
            const QByteArray now = readFile(payroll() + QLatin1Char('/') + name);
            if (now == newFiles.value(name)) {
                installed.append(name);
                // A replaced file's old bytes must lie whole in the backup.
                EXPECT_EQ(readFile(backup() + QLatin1Char('/') + name), oldFiles.value(name))
                    << at << ": " << name.toStdString();
            } else {
                complete = false;
                EXPECT_EQ(now, oldFiles.value(name)) << at << ": " << name.toStdString();
                // A file not replaced must still have its new copy whole in the upgrade folder.
                EXPECT_EQ(readFile(fresh() + QLatin1Char('/') + name), newFiles.value(name))
                    << at << ": " << name.toStdString();
            }
        }
        // Exactly one error message for an incomplete run, none for a complete one.
        EXPECT_EQ(messages.texts(MessageKind::Error).size(), complete ? 0 : 1) << at;
        for (const QString& name : registered()) {
            EXPECT_TRUE(installed.contains(name)) << at << ": " << name.toStdString();
        }
    }
}

// On a real file system that is full, the run names the file it could not install and logs it.
TEST_F(LinkInstallTest, AFullPayrollDiskStopsTheRunNamingTheFileAndLogsIt) {
    quelm::testing::FullDisk disk(payroll());
    // If the payroll folder is not the root of its own file system after construction, no small
    // disk could be mounted, so the test is skipped.
    if (QStorageInfo(payroll()).rootPath() != payroll()) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    release({QStringLiteral("PAYSDOUI132.DLL"), QStringLiteral("PAYSDO132.DLL"),
             QStringLiteral("Plimsey.so")});
    writeFile(QStringLiteral("new/Vantrel.so"), "link");
    // Filled only after release() and writeFile() have put every file in place.
    disk.fill();
    run({QStringLiteral("/Sv13"), fresh()});
    // The message names PAYSDOUI132.DLL and carries the cause reported by the disk.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Unable to install PAYSDOUI132.DLL into ") + payroll() +
                          QStringLiteral(" (") + disk.cause() +
                          QStringLiteral(").  The payroll files replaced so far are saved in ") +
                          backup() + QStringLiteral(".  The Upgrade will now terminate.")});
    // The failed file keeps its old copy in the payroll, and its new copy waits in the upgrade
    // folder.
    EXPECT_EQ(readFile(payroll() + QStringLiteral("/PAYSDOUI132.DLL")), "old PAYSDOUI132.DLL");
    EXPECT_EQ(readFile(fresh() + QStringLiteral("/PAYSDOUI132.DLL")), "new PAYSDOUI132.DLL");
    EXPECT_FALSE(QFileInfo::exists(programs() + QStringLiteral("/Vantrel.so")))
        << "the run ends at the first failure";
    EXPECT_TRUE(starter.calls.isEmpty());
    // The log records FAILED for PAYSDOUI132.DLL under the LinkFiles section.
    EXPECT_EQ(logValue(path(QStringLiteral("data/TAInst.log")), QStringLiteral("LinkFiles"),
                       QStringLiteral("PAYSDOUI132.DLL")),
              QStringLiteral("FAILED"));
}

}  // namespace
}  // namespace quelm::upgrade::testing
