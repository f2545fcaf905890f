// Full and program-files runs: the system check, the move of the data folder into its backup,
// the program files, the data updater and the restore.
#include "platform/db/table_definition.h"
#include "quelm_data/session_password.h"
#include "tests/support/full_disk.h"
#include "tests/upgrade/upgrade_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace quelm::upgrade::testing {
namespace {

// The exact box text of the system check when a table is in use, compared whole against what the
// fake message sink recorded.
const QString kAnotherApplication = QStringLiteral(
    "Another application appears to be accessing the data files.  Please close down all copies "
    "of Quelm/Pelvane.  Click Retry to check system again or Cancel to stop the installation.");

// Sets up a complete old installation in the data folder and a small release in the upgrade
// folder. Both are snapshotted before any run, so tests can compare byte for byte afterwards.
class FullUpgradeTest : public UpgradeTest {
protected:
    void SetUp() override {
        UpgradeTest::SetUp();
        // Five codes; the tests expect 0, 7 and 15 to remain after the clean-up, so 16 and 40 are
        // the ones it removes.
        makeAbsenceCodes({0, 7, 15, 16, 40});
        makeYearTable();
        // Ten bytes that include a zero byte and a 0xff byte, so a copy cut at the zero or
        // altering high bytes would not compare equal.
        writeFile(QStringLiteral("data/notes.bin"), QByteArray("\x00\x01\xff binary", 10));
        // The network control file is the one file that tests expect to stay in the data folder
        // rather than go to the backup.
        writeFile(QStringLiteral("data/PDOXUSRS.NET"), "network control");
        writeFile(QStringLiteral("data/shared.cfg"), "old release");
        // shared.cfg is in both folders, so after a run its content shows which release ended up
        // where.
        writeFile(QStringLiteral("new/shared.cfg"), "new release");
        writeFile(QStringLiteral("new/Quelm.exe"), "program");
        writeFile(QStringLiteral("new/readme.txt"), "notes");
        // Snapshots taken before any run; the tests compare later folder contents with them.
        before = contents(folder());
        release = contents(fresh());
        // The modification time of one old file, used to check that the move into the backup and
        // the restore both keep dates.
        oldDate = QFileInfo(path(QStringLiteral("data/notes.bin"))).lastModified();
    }

    // Each table's DatabaseFiles entry from the install log as "table=value", in a fixed order, so
    // a single list comparison shows which table failed.
    QStringList tablesLogged(const QString& log) const {
        QStringList results;
        for (const QString& table : {QStringLiteral("abscodes.db"), QStringLiteral("sysyear.db")}) {
            results.append(table + QLatin1Char('=') +
                           logValue(log, QStringLiteral("DatabaseFiles"), table));
        }
        return results;
    }

    // The files of `where` but those the run itself changes or makes there: the absence codes it
    // cleans, the install log and the tables' empty lock files.
    static QMap<QString, QByteArray> keptFiles(const QString& where) {
        QMap<QString, QByteArray> files = contents(where);
        // The predicate takes an iterator and reads only the key. The lock files are matched by
        // suffix whatever table they belong to.
        files.removeIf([](QMap<QString, QByteArray>::iterator file) {
            return file.key() == QLatin1String("abscodes.db") ||
                   file.key() == QLatin1String("TAInst.log") ||
                   file.key().endsWith(QLatin1String(".lck"));
        });
        return files;
    }

    // The data folder's files before any run.
    QMap<QString, QByteArray> before;
    // The release folder's files before any run, to check that a failed run leaves it whole.
    QMap<QString, QByteArray> release;
    QDateTime oldDate;
};

TEST_F(FullUpgradeTest, MovesTheDataAsideBringsTheNewFilesAndStartsTheUpdater) {
    // /qmupg with the release folder is the full run. The fixture's starter records what it is
    // asked to start, which is what starter.calls shows below.
    run({QStringLiteral("/qmupg"), fresh()});
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(view.statuses, QStringList{QStringLiteral("Upgrading Files ...")});

    // The old release lies whole in the backup folder, with its dates.
    const QString backup = path(QStringLiteral("data/tmp"));
    // The install log is moved into the backup along with the data.
    QMap<QString, QByteArray> saved = contents(backup);
    EXPECT_TRUE(saved.contains(QStringLiteral("TAInst.log")));
    for (auto file = before.cbegin(); file != before.cend(); ++file) {
        // The network control file is expected to stay in the data folder, so it never appears in
        // the backup.
        if (file.key() == QLatin1String("PDOXUSRS.NET")) {
            EXPECT_FALSE(saved.contains(file.key()));
        } else if (file.key() != QLatin1String("abscodes.db")) {
            EXPECT_EQ(saved.value(file.key()), file.value()) << file.key().toStdString();
        }
    }
    // The move into the backup keeps the old file's modification time.
    EXPECT_EQ(QFileInfo(backup + QStringLiteral("/notes.bin")).lastModified(), oldDate);
    EXPECT_EQ(absenceCodes(backup + QStringLiteral("/abscodes.db")), (QList<int>{0, 7, 15}));

    // The data folder holds the new files and the network control file.
    EXPECT_EQ(contents(folder()).keys(),
              (QStringList{QStringLiteral("PDOXUSRS.NET"), QStringLiteral("Quelm.exe"),
                           QStringLiteral("readme.txt"), QStringLiteral("shared.cfg")}));
    // The new release's shared.cfg has replaced the old one in the data folder.
    EXPECT_EQ(readFile(path(QStringLiteral("data/shared.cfg"))), "new release");
    // The release folder is empty afterwards, so its files were moved rather than copied.
    EXPECT_TRUE(contents(fresh()).isEmpty());
    // The program file also reaches the programs folder.
    EXPECT_EQ(readFile(programs() + QStringLiteral("/Quelm.exe")), "program");
    ASSERT_EQ(starter.calls.size(), 1);
    // The updater is expected from the data folder, where the new files now lie, with /R as its
    // only argument.
    EXPECT_EQ(starter.calls.at(0),
              (QStringList{folder() + QStringLiteral("/dbupdate"), QStringLiteral("/R")}));

    // The log lies in the backup folder because it moved with the data.
    const QString log = backup + QStringLiteral("/TAInst.log");
    EXPECT_EQ(logValue(log, QStringLiteral("Results"), QStringLiteral("Install")),
              QStringLiteral("OK"));
    EXPECT_EQ(logValue(log, QStringLiteral("IniFile"), QStringLiteral("DBPath")),
              QStringLiteral("OK ") + folder());
    // Only the two tables, abscodes.db and sysyear.db, are counted; the other data files are not.
    EXPECT_EQ(logValue(log, QStringLiteral("DatabaseFiles"), QStringLiteral("Count")),
              QStringLiteral("2"));
    EXPECT_EQ(tablesLogged(log),
              (QStringList{QStringLiteral("abscodes.db=OK"), QStringLiteral("sysyear.db=OK")}));
    EXPECT_EQ(logValue(log, QStringLiteral("Debug"), QStringLiteral("CheckPoint12")),
              QStringLiteral("OK"));
}

TEST_F(FullUpgradeTest, AnUpdaterThatCannotStartBringsBackEveryOldFileByteForByte) {
    // Without the dbupdate file in the release, the real starter fails, and the run goes to its
    // restore path.
    DetachedProgramStarter real;  // the upgrade brings no data updater, so none can start
    run({QStringLiteral("/qmupg"), fresh()}, &real);
    // The error comes first, then the information that the restore is done, in that order.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Unable to update new files."),
                                             QStringLiteral("The old version has been restored")}));
    EXPECT_EQ(messages.shown().at(0).kind, MessageKind::Error);
    EXPECT_EQ(messages.shown().at(1).kind, MessageKind::Information);
    // The restore is the last status the view received.
    EXPECT_EQ(view.statuses.last(), QStringLiteral("Restoring old Files ..."));
    const QMap<QString, QByteArray> after = contents(folder());
    for (auto file = before.cbegin(); file != before.cend(); ++file) {
        if (file.key() != QLatin1String("abscodes.db")) {
            EXPECT_EQ(after.value(file.key()), file.value()) << file.key().toStdString();
        }
    }
    // The date survives the round trip into the backup and back.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("data/notes.bin"))).lastModified(), oldDate);
    // The backup folder is empty after the restore.
    EXPECT_TRUE(contents(path(QStringLiteral("data/tmp"))).isEmpty());
    // The expected set is the old data without abscodes.db, whose content the clean-up changes.
    QMap<QString, QByteArray> old = before;
    old.remove(QStringLiteral("abscodes.db"));
    // keptFiles also drops the log and lock files that the run adds, so matching keys means no
    // release file was left behind in the data folder.
    EXPECT_EQ(keptFiles(folder()).keys(), old.keys()) << "no new file stays behind";
    EXPECT_TRUE(keptFiles(folder()) == old);
    // Every release file is back in the upgrade folder, byte for byte.
    EXPECT_TRUE(contents(fresh()) == release) << "the release can be run again";
}

// The new files meet a full disk half way: the restore leaves the data folder exactly as it was,
// without a new file whole or cut, and the release whole, so that it can be run again.
TEST_F(FullUpgradeTest, NewFilesMeetingAFullDiskLeaveTheDataAsItWasAndTheReleaseWhole) {
    const QString small = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    quelm::testing::FullDisk disk(small);
    // Unless the folder is the root of its own file system, no small disk is mounted there and the
    // case cannot be made.
    if (QStorageInfo(small).rootPath() != small) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    // The whole data folder is copied onto the small disk and DBPath is pointed at it, so the
    // run's data folder lives on that disk.
    for (const QString& name : QDir(folder()).entryList(QDir::Files)) {
        ASSERT_TRUE(
            QFile::copy(folder() + QLatin1Char('/') + name, small + QLatin1Char('/') + name));
    }
    writeIni(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"), small);
    // Two of these fit, the third fills the disk part way.
    const qint64 room = QStorageInfo(small).bytesAvailable();
    for (int part = 0; part < 4; ++part) {
        writeFile(QStringLiteral("new/part%1.db").arg(part),
                  QByteArray(room / 3, static_cast<char>('0' + part)));
    }
    // The snapshot is taken after the parts are written, so it is the release the run actually
    // meets.
    const QMap<QString, QByteArray> newRelease = contents(fresh());
    const QMap<QString, QByteArray> old = keptFiles(small);

    run({QStringLiteral("/qmupg"), fresh()});
    EXPECT_EQ(
        messages.texts(),
        (QStringList{
            QStringLiteral("An error has occurred moving the new files to the Quelm  directory."),
            QStringLiteral("The old version has been restored")}));
    // The keys are compared first so that a failure names the extra or missing files; the next
    // line compares contents.
    EXPECT_EQ(keptFiles(small).keys(), old.keys());
    EXPECT_TRUE(keptFiles(small) == old) << "each old file byte for byte";
    // The backup on the small disk is empty once the restore ends.
    EXPECT_TRUE(contents(small + QStringLiteral("/tmp")).isEmpty());
    EXPECT_EQ(contents(fresh()).keys(), newRelease.keys());
    EXPECT_TRUE(contents(fresh()) == newRelease) << "each new file whole";
    // A failed move never reaches the updater.
    EXPECT_TRUE(starter.calls.isEmpty());
}

TEST_F(FullUpgradeTest, WithoutTheAbsenceCodesTableTheRunStopsSayingWhy) {
    // The clean-up then has no table to open.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("data/abscodes.db"))));
    run({QStringLiteral("/qmupg"), fresh()});
    const QStringList errors = messages.texts(MessageKind::Error);
    // Exactly one error is expected; when the count is wrong, the joined texts show every message
    // that was shown.
    ASSERT_EQ(errors.size(), 1) << messages.texts().join(u'|').toStdString();
    // Only the start and end are fixed, because the middle carries the text of the underlying
    // error.
    EXPECT_TRUE(
        errors.at(0).startsWith(QStringLiteral("Unable to clean up the absence codes "
                                               "(abscodes.db): ")))
        << errors.at(0).toStdString();
    EXPECT_TRUE(errors.at(0).endsWith(QStringLiteral(".  The Upgrade will now terminate.")));
    // No backup folder, so the run stopped before any move.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/tmp"))));
    EXPECT_TRUE(contents(fresh()) == release);
    EXPECT_TRUE(starter.calls.isEmpty());
    // With nothing moved, the log stays in the data folder and records FAIL.
    EXPECT_EQ(logValue(path(QStringLiteral("data/TAInst.log")), QStringLiteral("Results"),
                       QStringLiteral("Install")),
              QStringLiteral("FAIL"));
}

// One case of the session password test. title names the test instance, setting is written to the
// ini unless it is null, protectedWith is the password put on sysyear.db, and opens says whether
// the run gets past the check.
struct PasswordCase {
    const char* title;
    const char* setting;  // SessionPassword in Quelm.Ini; null: not set
    const char* protectedWith;
    bool opens;
};

// Takes FullUpgradeTest's whole setup and adds a PasswordCase parameter.
class SessionPasswordTest : public FullUpgradeTest,
                            public ::testing::WithParamInterface<PasswordCase> {};

// The built-in password with no setting, a matching setting, and a setting that differs from the
// table's password.
const PasswordCase kPasswordCases[] = {
    {"BuiltInOpensTheProtectedTables", nullptr, data::kBuiltInSessionPassword, true},
    {"TheSettingReplacesTheBuiltInOne", "Kt9!wQz", "Kt9!wQz", true},
    {"AWrongSettingLeavesThemShut", "Kt9!wQz", data::kBuiltInSessionPassword, false},
};

TEST_P(SessionPasswordTest, ProtectedTablesOpenWithTheSessionPassword) {
    if (GetParam().setting != nullptr) {
        writeIni(QStringLiteral("Upgrade"), QStringLiteral("SessionPassword"),
                 QLatin1String(GetParam().setting));
    }
    // Only sysyear.db is protected; it uses the test support's iteration count.
    db::protectTable(path(QStringLiteral("data/sysyear.db")),
                     QLatin1String(GetParam().protectedWith), quelm::testing::kTestHashIterations);
    // When the table stays shut, the run shows a box; Cancel answers it, so the run stops.
    messages.answerNext(MessageButton::Cancel);
    run({QStringLiteral("/qmupg"), fresh()});
    // No box appears exactly when the table opens, and only then does sysyear.db reach the backup.
    EXPECT_EQ(messages.shown().isEmpty(), GetParam().opens);
    EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("data/tmp/sysyear.db"))), GetParam().opens);
}

// Names each instance after its title, as in
// Passwords/SessionPasswordTest.ProtectedTablesOpenWithTheSessionPassword/TheSettingReplacesTheBuiltInOne.
// GoogleTest needs titles made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Passwords, SessionPasswordTest, ::testing::ValuesIn(kPasswordCases),
                         [](const ::testing::TestParamInfo<PasswordCase>& tested) {
                             return std::string(tested.param.title);
                         });

TEST_F(FullUpgradeTest, ATableHeldByAnotherProgramAsksAndCancelMovesNothing) {
    // sysyear stays held for the whole run.
    db::testing::HeldTable held(folder(), QStringLiteral("sysyear"), QStringLiteral("open"));
    ASSERT_TRUE(held.isReady()) << held.errorText().toStdString();
    messages.answerNext(MessageButton::Cancel);
    run({QStringLiteral("/qmupg"), fresh()});
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().at(0).kind, MessageKind::Error);
    EXPECT_EQ(messages.shown().at(0).text, kAnotherApplication);
    // The box offers Retry and Cancel, and Cancel was queued as its answer.
    EXPECT_EQ(messages.shown().at(0).buttons, MessageButton::Retry | MessageButton::Cancel);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/tmp"))));
    // Cancel left the old release's shared.cfg in place.
    EXPECT_EQ(readFile(path(QStringLiteral("data/shared.cfg"))), "old release");
    EXPECT_TRUE(starter.calls.isEmpty());
    const QString log = path(QStringLiteral("data/TAInst.log"));
    EXPECT_EQ(logValue(log, QStringLiteral("Results"), QStringLiteral("Install")),
              QStringLiteral("FAIL"));
    // The log names sysyear.db as the table that failed.
    EXPECT_EQ(tablesLogged(log),
              (QStringList{QStringLiteral("abscodes.db=OK"), QStringLiteral("sysyear.db=FAILED")}));
    EXPECT_EQ(absenceCodes(path(QStringLiteral("data/abscodes.db"))), (QList<int>{0, 7, 15}))
        << "the clean-up comes before the check";
}

TEST_F(FullUpgradeTest, RetryPassesOnceTheOtherProgramHasLetGo) {
    // The hold is kept in a unique_ptr so the callback can end it with reset.
    auto held = std::make_unique<db::testing::HeldTable>(folder(), QStringLiteral("sysyear"),
                                                         QStringLiteral("exclusive"));
    ASSERT_TRUE(held->isReady()) << held->errorText().toStdString();
    // The callback runs when the box is shown, before the queued Retry is taken, so the second
    // check finds the table free.
    messages.onShow([&](const Message&) { held.reset(); });
    messages.answerNext(MessageButton::Retry);
    run({QStringLiteral("/qmupg"), fresh()});
    // Only one box: the second check passed.
    EXPECT_EQ(messages.texts(), QStringList{kAnotherApplication});
    EXPECT_EQ(readFile(path(QStringLiteral("data/shared.cfg"))), "new release");
    // The run went on to the end and started the updater once.
    EXPECT_EQ(starter.calls.size(), 1);
}

TEST_F(FullUpgradeTest, WhenTheAbsenceCodesWereHeldRetryEndsSayingWhy) {
    // This time the held table is the one the clean-up works on.
    auto held = std::make_unique<db::testing::HeldTable>(folder(), QStringLiteral("abscodes"),
                                                         QStringLiteral("open"));
    ASSERT_TRUE(held->isReady()) << held->errorText().toStdString();
    messages.onShow([&](const Message&) { held.reset(); });
    messages.answerNext(MessageButton::Retry);
    run({QStringLiteral("/qmupg"), fresh()});
    // The box comes first and the clean-up error only after Retry.
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts().at(0), kAnotherApplication);
    EXPECT_TRUE(messages.texts().at(1).startsWith(
        QStringLiteral("Unable to clean up the absence codes (abscodes.db): ")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/tmp"))));
    // All five codes remain, so the clean-up removed nothing.
    EXPECT_EQ(absenceCodes(path(QStringLiteral("data/abscodes.db"))),
              (QList<int>{0, 7, 15, 16, 40}));
}

TEST_F(FullUpgradeTest, AnExistingBackupFolderIsEmptiedFirst) {
    // A file left in the backup folder by an earlier upgrade.
    writeFile(QStringLiteral("data/tmp/stale.db"), "an older backup");
    run({QStringLiteral("/qmupg"), fresh()});
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/tmp/stale.db"))));
    // The backup now holds this run's old data.
    EXPECT_EQ(readFile(path(QStringLiteral("data/tmp/shared.cfg"))), "old release");
}

TEST_F(FullUpgradeTest, ABackupFileThatCannotBeDeletedStopsBeforeAnythingMoves) {
    // When no file can be made undeletable here, the case cannot be made, so the test is skipped.
    if (!makeUndeletable(writeFile(QStringLiteral("data/tmp/stuck.db"), "stuck"))) {
        GTEST_SKIP() << "no file here can be made undeletable";
    }
    run({QStringLiteral("/qmupg"), fresh()});
    // The message names the backup folder, which is the data folder's tmp.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Unable to delete files from ") + folder() +
                          QStringLiteral("/tmp.  The Upgrade will "
                                         "now terminate.")});
    // The old release's file is still in the data folder.
    EXPECT_EQ(contents(folder()).value(QStringLiteral("shared.cfg")), "old release");
    EXPECT_TRUE(starter.calls.isEmpty());
}

TEST_F(FullUpgradeTest, ABackupFolderThatCannotBeMadeStopsBeforeAnythingMoves) {
    // A plain file named tmp stands where the backup folder would be made.
    writeFile(QStringLiteral("data/tmp"), "a file where the folder should be");
    run({QStringLiteral("/qmupg"), fresh()});
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Unable to create directory (") + folder() +
                          QStringLiteral("/tmp).  The Upgrade will "
                                         "now terminate.")});
    // Nothing moved.
    EXPECT_EQ(contents(folder()).value(QStringLiteral("shared.cfg")), "old release");
    EXPECT_TRUE(starter.calls.isEmpty());
}

// No other program is to blame: the run says what is wrong with the folder and asks nothing.
TEST_F(FullUpgradeTest, AMissingOrEmptyDataFolderEndsAfterTheCheckNamingItWithNothingMoved) {
    // Only "empty" is created; "gone" never exists.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("empty"))));
    const struct {
        const char* folder;
        const char* error;
    } cases[] = {
        {"gone", "The Quelm data folder %1 does not exist.  The Upgrade will now terminate."},
        {"empty", "The Quelm data folder %1 holds no tables.  The Upgrade will now terminate."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString dataFolder = path(QLatin1String(c.folder));
        writeIni(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"), dataFolder);
        // Messages are cleared for each case, so each case sees only its own texts.
        messages.clear();
        run({QStringLiteral("/qmupg"), fresh()});
        // %1 is filled with the absolute folder path.
        EXPECT_EQ(messages.texts(), QStringList{QString::fromLatin1(c.error).arg(dataFolder)});
        // The release is untouched.
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("new/shared.cfg"))));
        // The run does not create the missing folder.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone"))));
    }
}

TEST_F(FullUpgradeTest, ARunWithoutFoldersTouchesNoTableOfTheWorkingFolder) {
    // The working folder is the data folder, which holds real tables, and it is restored as soon
    // as the run returns so later tests do not run inside it.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(folder());
    // Cancel is queued in case the run asks anything.
    messages.answerNext(MessageButton::Cancel);
    // With /R, the test expects the run to stop for want of a data folder rather than use the
    // working folder.
    run({QStringLiteral("/R"), fresh()});
    QDir::setCurrent(saved);
    EXPECT_EQ(messages.texts(),
              QStringList{
                  QStringLiteral("No Quelm data folder is set.  The Upgrade will now terminate.")});
    // All five codes remain, and no install log is written there.
    EXPECT_EQ(absenceCodes(path(QStringLiteral("data/abscodes.db"))),
              (QList<int>{0, 7, 15, 16, 40}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/TAInst.log"))));
    // The release is untouched.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("new/shared.cfg"))));
}

// Uses UpgradeTest directly, so only what this test writes exists.
TEST_F(UpgradeTest, ProgramFilesAreCopiedByMaskExceptInstallersAndShellParts) {
    makeAbsenceCodes({1});
    // The names cover each mask: exe, hlp, cnt, dll, so and dat. "Setup Install.exe" and
    // "ShellExt.dll" are expected to be left out by name, and readme.txt because it matches no
    // mask.
    for (const char* name : {"Quelm.exe", "Setup Install.exe", "ShellExt.dll", "quelm.hlp",
                             "quelm.cnt", "Vantrel.so", "rates.dat", "readme.txt", "shell.dll"}) {
        writeFile(QStringLiteral("new/") + QLatin1String(name), name);
    }
    // A folder whose name matches *.exe is expected to be neither copied nor removed.
    QDir().mkpath(fresh() + QStringLiteral("/tools.exe"));
    run({QStringLiteral("/E"), fresh()});
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
    QStringList copied = QDir(programs()).entryList(QDir::Files);
    // sort is case-sensitive, so "Quelm.exe" and "Vantrel.so" come before "quelm.cnt" in the
    // expected list.
    copied.sort();
    EXPECT_EQ(copied, (QStringList{QStringLiteral("Quelm.exe"), QStringLiteral("Vantrel.so"),
                                   QStringLiteral("quelm.cnt"), QStringLiteral("quelm.hlp"),
                                   QStringLiteral("rates.dat"), QStringLiteral("shell.dll")}));
    // One caption per copied file, in the mask order exe, hlp, cnt, dll, so, dat.
    EXPECT_EQ(view.captions, (QStringList{QStringLiteral("Installing /*.exe Files - Quelm.exe"),
                                          QStringLiteral("Installing /*.hlp Files - quelm.hlp"),
                                          QStringLiteral("Installing /*.cnt Files - quelm.cnt"),
                                          QStringLiteral("Installing /*.dll Files - shell.dll"),
                                          QStringLiteral("Installing /*.so Files - Vantrel.so"),
                                          QStringLiteral("Installing /*.dat Files - rates.dat")}));
    EXPECT_EQ(view.statuses, (QStringList{QStringLiteral("Upgrading Files ..."),
                                          QStringLiteral("Upgrading Exe Files ..."),
                                          QStringLiteral("Deleting Upgrade Files ...")}));
    // "/E" empties the upgrade folder of its files and leaves the data where it was.
    EXPECT_EQ(QDir(fresh()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(QFileInfo(fresh() + QStringLiteral("/tools.exe")).isDir());
    // No backup folder: /E leaves the data where it is.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/tmp"))));
    EXPECT_TRUE(starter.calls.isEmpty());
}

TEST_F(UpgradeTest, AnUpgradeFolderThatCannotBeEmptiedEndsWithUpgradeComplete) {
    makeAbsenceCodes({1});
    writeFile(QStringLiteral("new/Quelm.exe"), "program");
    // An undeletable file in the upgrade folder, named like the running upgrade program.
    if (!makeUndeletable(writeFile(QStringLiteral("new/Cadwick"), "the running upgrade"))) {
        GTEST_SKIP() << "no file here can be made undeletable";
    }
    run({QStringLiteral("/E"), fresh()});
    // The file that cannot be deleted brings no error; the run still ends with the information
    // "Upgrade Complete".
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Upgrade Complete")});
    EXPECT_EQ(messages.shown().at(0).kind, MessageKind::Information);
    // The program was copied before the emptying failed.
    EXPECT_EQ(readFile(programs() + QStringLiteral("/Quelm.exe")), "program");
}

TEST_F(UpgradeTest, AProgramKeepsItsPermissionToRun) {
    makeAbsenceCodes({1});
    const QString program = writeFile(QStringLiteral("new/Quelm.exe"), "#!/bin/sh\n");
    // The owner execute bit is added to the release's program.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    run({QStringLiteral("/E"), fresh()});
    // The copy in the programs folder keeps the execute bit.
    EXPECT_TRUE(QFileInfo(programs() + QStringLiteral("/Quelm.exe")).isExecutable());
}

TEST_F(UpgradeTest, AQuarnisUpgradeClearsTheOldLunvikProgramsButKeepsItsData) {
    const QString lunvik = path(QStringLiteral("Lunvik"));
    // The test expects lunvik.exe and readme.txt to be removed, and the rest, both cases of the
    // .db file included, to stay.
    for (const char* name : {"lunvik.exe", "readme.txt", "emdetail.db", "EMDETAIL.DB", "memo.MB",
                             "key.PX", "index.XG3", "old.dll", "rates.dat"}) {
        writeFile(QStringLiteral("Lunvik/") + QLatin1String(name), "x");
    }
    writeFile(QStringLiteral("menu/Lunvik/Lunvik.desktop"), "menu entry");
    // The ini names the menu folder that holds the Lunvik entry.
    writeIni(QStringLiteral("Upgrade"), QStringLiteral("MenuFolder"), path(QStringLiteral("menu")));
    registry.createKey(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Merrow\\Lunvik"));
    // The registry gives the old program's folder and its data folder.
    registry.writeString(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Merrow\\Lunvik"),
                         QStringLiteral("ExePath"), lunvik);
    registry.writeString(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Merrow\\Lunvik"),
                         QStringLiteral("DataPath"), folder());
    prepared({QStringLiteral("/qnupg"), fresh()});
    QStringList kept = QDir(lunvik).entryList(QDir::Files);
    kept.sort();
    // The sort is case-sensitive, so the upper-case names come first.
    EXPECT_EQ(kept, (QStringList{QStringLiteral("EMDETAIL.DB"), QStringLiteral("emdetail.db"),
                                 QStringLiteral("index.XG3"), QStringLiteral("key.PX"),
                                 QStringLiteral("memo.MB"), QStringLiteral("old.dll"),
                                 QStringLiteral("rates.dat")}));
    // Only the menu's Lunvik subfolder goes; the menu folder itself stays.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("menu/Lunvik"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("menu"))).isDir());
}

}  // namespace
}  // namespace quelm::upgrade::testing
