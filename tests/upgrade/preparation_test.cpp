// How a run is prepared from its command line, and the message each stopping code shows.
#include "tests/upgrade/upgrade_fixture.h"

#include <QDir>
#include <QFile>

namespace quelm::upgrade::testing {
namespace {

// Declared ahead of its definition so that the function pointers in StopCase can take the fixture
// as their parameter.
class StopCodeTest;

// One stopping case. `arguments` builds the command line, and it may first create folders, files
// or links under the test's folder, because it runs inside the test body. `code` is the status
// that prepare must leave. `kind` and `message` describe the single box that work must then show.
// The message is built from the fixture because most messages embed paths under the test's
// temporary folder.
struct StopCase {
    const char* title;
    QStringList (*arguments)(const StopCodeTest&);
    int code;
    MessageKind kind;
    QString (*message)(const StopCodeTest&);
};

// The case functions are captureless lambdas that only get a const reference to the fixture, so
// these public wrappers expose the fixture's protected folder() and path() to them.
class StopCodeTest : public UpgradeTest, public ::testing::WithParamInterface<StopCase> {
public:
    // The folder that SetUp writes into Quelm.Ini as DBPath, so a stop that compares against the
    // data folder is checked against it.
    QString dataPath() const { return folder(); }
    QString under(const char* name) const { return path(QLatin1String(name)); }
};

// Every lambda here is captureless, which is what lets it convert to the plain function pointers
// held in StopCase.
const StopCase kStopCases[] = {
    {"NoArguments", [](const StopCodeTest&) { return QStringList(); }, kNoSwitches,
     MessageKind::Error, [](const StopCodeTest&) { return QStringLiteral("No Switches Set"); }},
    {"SwitchesCompareWithLetterCase",
     [](const StopCodeTest&) { return QStringList{QStringLiteral("/QMUPG")}; }, kNoSwitches,
     MessageKind::Error, [](const StopCodeTest&) { return QStringLiteral("No Switches Set"); }},
    {"MissingUpgradeFolder",
     [](const StopCodeTest& test) {
         // Nothing ever creates "nowhere", so the upgrade folder named on the command line does
         // not exist.
         return QStringList{QStringLiteral("/qmupg"), test.under("nowhere")};
     },
     kInvalidUpgradeFolder, MessageKind::Error,
     [](const StopCodeTest&) { return QStringLiteral("Invalid temporary directory specified"); }},
    {"UpgradeFolderWithOnlyASubfolder",
     [](const StopCodeTest& test) {
         // The folder holds only a subfolder and a hidden file, and the expected kNoFilesToInstall
         // shows that neither counts as a file to install. The message repeats the folder after a
         // CR LF pair.
         const QString only = test.under("only");
         QDir().mkpath(only + QStringLiteral("/sub"));
         QFile(only + QStringLiteral("/.hidden")).open(QIODevice::WriteOnly);
         return QStringList{QStringLiteral("/Sv13"), only};
     },
     kNoFilesToInstall, MessageKind::Error,
     [](const StopCodeTest& test) {
         return QStringLiteral("No files found to install\r\n") + test.under("only");
     }},
    {"UpgradeFolderIsTheDataFolderWithASlash",
     [](const StopCodeTest& test) {
         // The trailing slash still matches the data folder, yet the expected message repeats the
         // argument exactly as given, slash included.
         return QStringList{QStringLiteral("/qmupg"), test.dataPath() + QLatin1Char('/')};
     },
     kUpgradeFolderIsDataFolder, MessageKind::Error,
     [](const StopCodeTest& test) {
         return QStringLiteral("Upgrade Files CANNOT be Installed \r\non DBPAth ") +
                test.dataPath() + QLatin1Char('/');
     }},
    {"UpgradeFolderIsALinkToTheDataFolder",
     [](const StopCodeTest& test) {
         const auto& self = test;
         // The upgrade folder is a symbolic link to the data folder. The run still recognises the
         // data folder behind it, but its message names the link rather than the folder it points
         // to.
         QFile::link(self.dataPath(), self.under("link"));
         return QStringList{QStringLiteral("/qmupg"), self.under("link")};
     },
     kUpgradeFolderIsDataFolder, MessageKind::Error,
     [](const StopCodeTest& test) {
         return QStringLiteral("Upgrade Files CANNOT be Installed \r\non DBPAth ") +
                test.under("link");
     }},
    {"ReleaseFileLinkedOutsideTheRelease",
     [](const StopCodeTest& test) {
         const QString release = test.under("release");
         QDir().mkpath(release);
         QFile(release + QStringLiteral("/Quelm.exe")).open(QIODevice::WriteOnly);
         // The release also holds an ordinary program file, but one entry that links to a file
         // outside the release is enough to stop the run.
         QFile::link(QStringLiteral("/etc/passwd"), release + QStringLiteral("/outside.dll"));
         return QStringList{QStringLiteral("/qmupg"), release};
     },
     kLinkOutsideUpgradeFolder, MessageKind::Error,
     [](const StopCodeTest& test) {
         return QStringLiteral("Upgrade file ") + test.under("release") +
                QStringLiteral(
                    "/outside.dll is a link to a file outside the upgrade folder.  The "
                    "Upgrade will now terminate.");
     }},
    {"PayrollFileLinkedToNowhere",
     [](const StopCodeTest& test) {
         const QString release = test.under("release");
         QDir().mkpath(release);
         QFile(release + QStringLiteral("/PAYSDOUI132.DLL")).open(QIODevice::WriteOnly);
         // The link target "gone" is never created, so the link dangles, and it is still reported
         // as pointing outside. /Sv13 installs the files of numberedVersion(132), which is why the
         // names here are PAYSDOUI132.DLL and PAYSDO132.DLL, in the upper case the message keeps.
         QFile::link(test.under("gone"), release + QStringLiteral("/PAYSDO132.DLL"));
         return QStringList{QStringLiteral("/Sv13"), release};
     },
     kLinkOutsideUpgradeFolder, MessageKind::Error,
     [](const StopCodeTest& test) {
         return QStringLiteral("Upgrade file ") + test.under("release") +
                QStringLiteral(
                    "/PAYSDO132.DLL is a link to a file outside the upgrade folder.  "
                    "The Upgrade will now terminate.");
     }},
};

// Whatever the case, a stop found while preparing leaves the run not ready. work then only hides
// the window and shows one box: the data file keeps its bytes, no data/tmp folder appears and no
// program is started.
TEST_P(StopCodeTest, StopsWithItsMessageAfterTheWindowIsHidden) {
    writeFile(QStringLiteral("data/keep.db"), "old");
    const auto upgrade = prepared(GetParam().arguments(*this));
    EXPECT_EQ(upgrade->statusCode(), GetParam().code);
    EXPECT_FALSE(upgrade->ready());
    upgrade->work();
    EXPECT_TRUE(view.hidden);
    // When the count is wrong, the texts of all boxes are printed joined by '|' so the unexpected
    // ones can be seen.
    ASSERT_EQ(messages.shown().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.shown().at(0).kind, GetParam().kind);
    EXPECT_EQ(messages.shown().at(0).text, GetParam().message(*this));
    EXPECT_EQ(contents(folder()).value(QStringLiteral("keep.db")), "old");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/tmp"))));
    EXPECT_TRUE(starter.calls.isEmpty());
}

// The name generator uses each case's title as the test name suffix, so titles must be unique and
// made only of letters, digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Codes, StopCodeTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& tested) {
                             return std::string(tested.param.title);
                         });

// An absence codes table holding code 1 is created in the data folder before this run.
TEST_F(UpgradeTest, LinksThatStayInsideTheReleaseAreItsOwnFiles) {
    makeAbsenceCodes({1});
    writeFile(QStringLiteral("new/Quelm.dll.1"), "library");
    // The link target is relative, so it resolves against the link's own folder inside the
    // release. The status stays kMayProceed, and the program folder receives the library bytes
    // reached through the link.
    QFile::link(QStringLiteral("Quelm.dll.1"), fresh() + QStringLiteral("/Quelm.dll"));
    const auto upgrade = prepared({QStringLiteral("/E"), fresh()});
    EXPECT_EQ(upgrade->statusCode(), kMayProceed);
    upgrade->work();
    EXPECT_EQ(readFile(programs() + QStringLiteral("/Quelm.dll")), "library");
}

// The install log TAInst.log lives in the data folder. A missing upgrade folder records
// Install=FAIL together with the folder that was named.
TEST_F(UpgradeTest, AMissingUpgradeFolderAndAnEmptyOneAreLogged) {
    prepared({QStringLiteral("/qmupg"), path(QStringLiteral("nowhere"))});
    const QString log = path(QStringLiteral("data/TAInst.log"));
    EXPECT_EQ(logValue(log, QStringLiteral("Results"), QStringLiteral("Install")),
              QStringLiteral("FAIL"));
    EXPECT_EQ(logValue(log, QStringLiteral("Parameters"), QStringLiteral("InstTmpDir")),
              path(QStringLiteral("nowhere")));

    // The second run, into an existing but empty folder, finds no InstTmpDir at all, so the first
    // run's entries were not kept. It records only InstTmpDirFiles=NoFilesFound. logValue returns
    // "(none)" for a missing key.
    prepared({QStringLiteral("/qmupg"), fresh()});
    EXPECT_EQ(logValue(log, QStringLiteral("Parameters"), QStringLiteral("InstTmpDir")),
              QStringLiteral("(none)"))
        << "each run starts a new log";
    EXPECT_EQ(logValue(log, QStringLiteral("Parameters"), QStringLiteral("InstTmpDirFiles")),
              QStringLiteral("NoFilesFound"));
}

TEST_F(UpgradeTest, AProductQuestionAnsweredNoExitsSetupAndTouchesNothing) {
    writeFile(QStringLiteral("new/PAYSDOUI121.dll"), "ui");
    // The scripted answer No is given to the next question box, which here is the product question
    // asked by /LV12.
    messages.answerNext(MessageButton::No);
    run({QStringLiteral("/LV12"), fresh()});
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(messages.shown().at(0).kind, MessageKind::Question);
    EXPECT_EQ(messages.shown().at(0).text, QStringLiteral("Do you wish to install the Vantrel?"));
    EXPECT_EQ(messages.shown().at(0).buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(messages.shown().at(1).kind, MessageKind::Information);
    EXPECT_EQ(messages.shown().at(1).text, QStringLiteral("Exiting Setup"));
    // The only status the run set was one empty string, so no copying status was ever shown before
    // it exited.
    EXPECT_EQ(view.statuses, QStringList{QString()});
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("new/PAYSDOUI121.dll"))));
}

TEST_F(UpgradeTest, TheProductQuestionsNameTheirVersion) {
    // Each question is the switch table's text used verbatim, which is why /OS14 keeps a space
    // before its question mark.
    const std::pair<const char*, const char*> questions[] = {
        {"/OS", "Do you wish to install the Vantrel?"},
        {"/OS13", "Do you wish to install the Vantrel v13?"},
        {"/OS14", "Do you wish to install the Vantrel ?"},
        {"/LV14", "Do you wish to install the Vantrel?"},
    };
    for (const auto& [name, text] : questions) {
        // Clearing between rounds makes at(0) this switch's first box, and a No is scripted again
        // for each switch's question.
        messages.clear();
        messages.answerNext(MessageButton::No);
        // No upgrade folder is given, yet the product question is still the first box shown.
        prepared({QLatin1String(name)});
        ASSERT_FALSE(messages.shown().isEmpty()) << name;
        EXPECT_EQ(messages.shown().at(0).text, QLatin1String(text)) << name;
    }
}

// The registry is file-backed under the test folder. The first key has only ExePath, so the
// program folder is taken from it and the one box says the database path is missing.
TEST_F(UpgradeTest, ProductKeysGiveTheFoldersAndSayWhichIsMissing) {
    registry.createKey(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Tembry\\Vorsk"));
    registry.writeString(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Tembry\\Vorsk"),
                         QStringLiteral("ExePath"), programs());
    const auto vorsk = prepared({QStringLiteral("/vkupg"), fresh()});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Database path not found")});
    EXPECT_EQ(vorsk->programFolder(), programs());

    messages.clear();
    registry.createKey(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Merrow\\Lunvik"));
    registry.writeString(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Merrow\\Lunvik"),
                         QStringLiteral("DataPath"), QStringLiteral("/lunvik/data"));
    registry.createKey(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Merrow\\Quarnis"));
    registry.writeString(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Merrow\\Quarnis"),
                         QStringLiteral("DataPath"), folder());
    registry.writeString(Hive::LocalMachine, QStringLiteral("SOFTWARE\\Merrow\\Quarnis"),
                         QStringLiteral("ExePath"), programs());
    // /lvupg reads two keys. The data folder comes from the key holding both values, which is
    // looked at before the key holding only a data path, and no box is shown.
    EXPECT_EQ(prepared({QStringLiteral("/lvupg"), fresh()})->dataFolder(), folder())
        << "Quarnis comes before Lunvik";
    EXPECT_TRUE(messages.shown().isEmpty());

    const auto kelbrin = prepared({QStringLiteral("/kbupg"), fresh()});
    // /kbupg has no key at all, which yields empty folders and, unlike the /vkupg key without a
    // data path, no message.
    EXPECT_TRUE(kelbrin->dataFolder().isEmpty()) << "no key, no folders, no message";
    EXPECT_TRUE(messages.shown().isEmpty());
}

}  // namespace
}  // namespace quelm::upgrade::testing
