/*
 * Builds each upgrade test's installation and the helpers that drive a run. SetUp lays out a
 * file-backed registry, the program and upgrade folders, and a Quelm.Ini naming the data and
 * program folders. prepared() wires an UpgradeRun to the fixture's recording message, view,
 * registry and starter objects and calls prepare, while run() also calls work. WriteLimit lowers
 * the process's soft file-size limit for its lifetime. Files made immutable are remembered so that
 * TearDown can clear the attribute before the base class removes the folder.
 */
#include "tests/upgrade/upgrade_fixture.h"

#include "platform/profile/profile_file.h"

#include <QDir>
#include <QProcess>

#include <csignal>

namespace quelm::upgrade::testing {

// The current limits are saved so that the destructor can restore them, and only the soft limit is
// lowered.
WriteLimit::WriteLimit(qint64 bytes) {
    // A write past the limit then fails with an error instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
}

WriteLimit::~WriteLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
}

void UpgradeTest::SetUp() {
    DataFolderTest::SetUp();
    // The registry is assigned again after the base SetUp, so it uses path() once the base has set
    // up the test's folder.
    registry = Registry(path(QStringLiteral("registry")));
    ASSERT_TRUE(QDir().mkpath(programs()));
    ASSERT_TRUE(QDir().mkpath(fresh()));
    // DBPath names the data folder and Exe/Path the program folder, which the QuelmIni folder
    // source reads.
    writeIni(QStringLiteral("DatabaseEngine"), QStringLiteral("DBPath"), folder());
    writeIni(QStringLiteral("Exe"), QStringLiteral("Path"), programs());
}

void UpgradeTest::TearDown() {
    // The immutable attribute is cleared first, because otherwise the base TearDown could not
    // delete these files.
    for (const QString& file : undeletable_) {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
    }
    DataFolderTest::TearDown();
}

bool UpgradeTest::makeUndeletable(const QString& file) {
    // A nonzero exit status (no chattr, no permission, or a file system without the attribute)
    // returns false without recording the file.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0) {
        return false;
    }
    undeletable_.append(file);
    return true;
}

void UpgradeTest::makeAbsenceCodes(const QList<int>& codes) {
    QList<QVariantList> rows;
    for (const int code : codes) {
        // Each code gives a row of the code and a name, so {1} becomes (1, "code 1").
        rows.append({code, QStringLiteral("code %1").arg(code)});
    }
    makeTable(QStringLiteral("abscodes"),
              {{{QStringLiteral("CodeNo"), db::FieldType::Integer},
                {QStringLiteral("Name"), db::FieldType::String}},
               {QStringLiteral("CodeNo")},
               {}},
              rows);
}

QList<int> UpgradeTest::absenceCodes(const QString& tableFile) {
    QList<int> codes;
    for (const QVariantList& row :
         select(tableFile, QStringLiteral("SELECT CodeNo FROM abscodes ORDER BY CodeNo"))) {
        codes.append(row.at(0).toInt());
    }
    return codes;
}

void UpgradeTest::writeIni(const QString& section, const QString& key, const QString& value) {
    profile::ProfileFile(QStringLiteral("Quelm.Ini")).writeString(section, key, value);
}

std::unique_ptr<UpgradeRun> UpgradeTest::prepared(const QStringList& arguments,
                                                  ProgramStarter* chosen) {
    // A starter passed by the test replaces the recording one, and "cadwick" under the test folder
    // is given as the program's own folder.
    auto upgrade = std::make_unique<UpgradeRun>(
        UpgradeSeams{messages, view, registry, chosen ? *chosen : starter},
        path(QStringLiteral("cadwick")));
    upgrade->prepare(arguments);
    return upgrade;
}

void UpgradeTest::run(const QStringList& arguments, ProgramStarter* chosen) {
    prepared(arguments, chosen)->work();
}

QMap<QString, QByteArray> UpgradeTest::contents(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Only files directly in the folder are read, hidden ones included, and subfolders are
    // skipped.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        files.insert(name, readFile(QDir(folder).filePath(name)));
    }
    return files;
}

QString UpgradeTest::logValue(const QString& logFile, const QString& section, const QString& key) {
    // The "(none)" default tells a missing key apart from an empty value.
    return profile::ProfileFile(logFile).readString(section, key, QStringLiteral("(none)"));
}

}  // namespace quelm::upgrade::testing
