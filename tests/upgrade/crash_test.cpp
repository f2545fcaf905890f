// The upgrade program killed at random points of a full run: whatever the moment, every old file
// is whole in the data folder or its backup "tmp", every new file whole in the upgrade folder or
// the data folder, and the recovery that docs/upgrade.md gives brings the old data back.
#include "tests/support/program_run.h"
#include "tests/upgrade/upgrade_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <iostream>
#include <random>
#include <thread>

namespace quelm::upgrade::testing {
namespace {

constexpr int kOldFiles = 800;
constexpr int kNewFiles = 800;
constexpr int kRounds = 12;

class CrashTest : public UpgradeTest {
protected:
    // An installation whose release brings no data updater, so that a whole run ends with the
    // restore: every phase of the run is a place to be killed in.
    void makeInstallation() {
        makeAbsenceCodes({1, 2, 30});
        makeYearTable();
        for (int i = 0; i < kOldFiles; ++i) {
            writeFile(QStringLiteral("data/old%1.dat").arg(i, 3, 10, QLatin1Char('0')),
                      QByteArray(2000 + i, static_cast<char>('a' + i % 26)));
        }
        writeFile(QStringLiteral("data/PDOXUSRS.NET"), "net");
        for (int i = 0; i < kNewFiles; ++i) {
            writeFile(QStringLiteral("new/new%1.dat").arg(i, 3, 10, QLatin1Char('0')),
                      QByteArray(3000 + i, static_cast<char>('A' + i % 26)));
        }
        writeFile(QStringLiteral("new/Quelm.exe"), QByteArray(50000, 'x'));
        oldFiles = contents(folder());
        oldFiles.remove(QStringLiteral("abscodes.db"));  // cleaned by the run
        newFiles = contents(fresh());
    }

    static int filesIn(const QString& folder) {
        return static_cast<int>(QDir(folder).entryList(QDir::Files).size());
    }

    // Starts the program and kills it once `moment` says so; false when it ended first.
    bool killWhen(const std::function<bool()>& moment) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUELM_MESSAGES"), QStringLiteral("console"));
        quelm::testing::startBuiltProgram(process, QStringLiteral("Cadwick"),
                                          {QStringLiteral("/qmupg"), fresh()},
                                          {.environment = environment});
        EXPECT_TRUE(process.waitForStarted());
        while (!process.waitForFinished(0)) {
            if (moment()) {
                process.kill();
                process.waitForFinished();
                return true;
            }
        }
        return false;
    }

    // Starts the program and kills it after `delay`; the run's length when it ended first.
    qint64 runFor(std::chrono::milliseconds delay) {
        QElapsedTimer clock;
        clock.start();
        killWhen([&] { return clock.elapsed() >= delay.count(); });
        return clock.elapsed();
    }

    // Where every file is now: no old or new file lost or cut short.
    void expectNothingLost(const std::string& round) {
        const QMap<QString, QByteArray> data = contents(folder());
        const QMap<QString, QByteArray> backup = contents(path(QStringLiteral("data/tmp")));
        const QMap<QString, QByteArray> upgrade = contents(fresh());
        for (auto file = oldFiles.cbegin(); file != oldFiles.cend(); ++file) {
            const bool whole =
                data.value(file.key()) == file.value() || backup.value(file.key()) == file.value();
            EXPECT_TRUE(whole) << round << ": old " << file.key().toStdString();
        }
        EXPECT_TRUE(data.contains(QStringLiteral("abscodes.db")) ||
                    backup.contains(QStringLiteral("abscodes.db")))
            << round;
        for (auto file = newFiles.cbegin(); file != newFiles.cend(); ++file) {
            const bool whole =
                upgrade.value(file.key()) == file.value() || data.value(file.key()) == file.value();
            EXPECT_TRUE(whole) << round << ": new " << file.key().toStdString();
        }
        // A program file is there whole or not at all.
        const QByteArray program = readFile(programs() + QStringLiteral("/Quelm.exe"));
        EXPECT_TRUE(program.isEmpty() || program == newFiles.value(QStringLiteral("Quelm.exe")))
            << round;
    }

    // What a support person finds, in the words of docs/upgrade.md's table.
    std::string foundState() {
        const int inData = static_cast<int>(contents(folder()).size());
        const int inBackup = static_cast<int>(contents(path(QStringLiteral("data/tmp"))).size());
        const int inUpgrade = static_cast<int>(contents(fresh()).size());
        return "data " + std::to_string(inData) + ", tmp " + std::to_string(inBackup) +
               ", upgrade folder " + std::to_string(inUpgrade);
    }

    // The recovery of docs/upgrade.md (every file of "tmp" back into the data folder) brings back
    // every old file.
    void expectRecovered(const std::string& round) {
        recover();
        const QMap<QString, QByteArray> recovered = contents(folder());
        for (auto file = oldFiles.cbegin(); file != oldFiles.cend(); ++file) {
            EXPECT_EQ(recovered.value(file.key()), file.value())
                << round << ": " << file.key().toStdString();
        }
    }

    void recover() {
        const QString backup = path(QStringLiteral("data/tmp"));
        for (const QString& name : QDir(backup).entryList(QDir::Files)) {
            QFile::remove(folder() + QLatin1Char('/') + name);
            ASSERT_TRUE(QFile::rename(backup + QLatin1Char('/') + name,
                                      folder() + QLatin1Char('/') + name));
        }
    }

    void reset() {
        for (const QString& name :
             {QStringLiteral("data"), QStringLiteral("new"), QStringLiteral("programs")}) {
            QDir(path(name)).removeRecursively();
            QDir().mkpath(path(name));
        }
    }

    QMap<QString, QByteArray> oldFiles;
    QMap<QString, QByteArray> newFiles;
};

TEST_F(CrashTest, KilledAnywhereAFullRunLosesNoFileAndTheBackupBringsTheDataBack) {
    makeInstallation();
    const qint64 whole = runFor(std::chrono::seconds(60));
    ASSERT_TRUE(QFileInfo(path(QStringLiteral("data/tmp"))).isDir());
    ASSERT_TRUE(contents(path(QStringLiteral("data/tmp"))).isEmpty())
        << "the whole run ends restored";
    expectNothingLost("whole run");

    std::mt19937 random(20261213);
    std::uniform_int_distribution<qint64> moment(0, whole);
    for (int round = 0; round < kRounds; ++round) {
        reset();
        makeInstallation();
        const qint64 delay = moment(random);
        runFor(std::chrono::milliseconds(delay));
        const std::string name = "killed after " + std::to_string(delay) + " ms";
        std::cout << name << ": " << foundState() << std::endl;
        expectNothingLost(name);
        expectRecovered(name);
    }
}

// Kills in the middle of each move, where the files of one folder are split between two.
TEST_F(CrashTest, KilledInTheMiddleOfEachMoveAFullRunLosesNoFile) {
    const QString backup = path(QStringLiteral("data/tmp"));
    const std::pair<const char*, std::function<bool()>> moments[] = {
        {"moving the data aside",
         [&] {
             const int moved = filesIn(backup);
             return moved > 10 && moved < kOldFiles - 10;
         }},
        {"moving the new files in",
         [&] {
             const int left = filesIn(fresh());
             return left > 10 && left < kNewFiles - 10;
         }},
        {"restoring",
         [&] {
             // The new files are back in the release by then, and the program copied.
             return QFileInfo::exists(programs() + QStringLiteral("/Quelm.exe")) &&
                    filesIn(fresh()) == kNewFiles + 1 && filesIn(backup) > 10 &&
                    filesIn(backup) < kOldFiles - 10;
         }},
    };
    // A move takes milliseconds: the moment may pass between two looks, so each is tried again.
    constexpr int kAttempts = 8;
    for (const auto& [name, moment] : moments) {
        bool killed = false;
        for (int attempt = 0; attempt < kAttempts && !killed; ++attempt) {
            reset();
            makeInstallation();
            killed = killWhen(moment);
        }
        if (!killed) {
            ADD_FAILURE() << "every run ended before it was caught " << name;
            continue;
        }
        std::cout << "killed while " << name << ": " << foundState() << std::endl;
        expectNothingLost(name);
        expectRecovered(name);
    }
}

}  // namespace
}  // namespace quelm::upgrade::testing
