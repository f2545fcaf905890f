/*
 * Runs the settings command as a child process against this test's registry and checks what it
 * stores and prints. set edits the user, the password read from standard input and stored
 * scrambled, the flags and the database list, keeping anything it is not given. show prints text
 * or JSON but never the password. Bad options and unreadable settings exit with code 2. --data
 * writes the data folder into an ini file and leaves the link settings alone.
 */
#include "link/link_settings.h"
#include "platform/registry/registry.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

namespace quelm {
namespace {

const QString kKey = QString::fromLatin1(kLinkSettingsKey);

using testing::ProgramRun;

class SettingsCommandTest : public testing::TempFolderTest {
protected:
    // quelm-payroll settings ARGUMENTS, with the registry of this test.
    static ProgramRun settings(const QStringList& arguments, const QByteArray& input = {},
                               const QString& workingFolder = {}) {
        return testing::runQuelmPayroll(QStringList{QStringLiteral("settings")} + arguments,
                                        {.input = input, .workingFolder = workingFolder});
    }
    // A missing value reads as an empty string, so these checks cannot tell missing from empty.
    QString stored(const QString& name) const {
        return registry_.readString(Hive::CurrentUser, kKey, name).value_or(QString());
    }

    Registry registry_{path(QStringLiteral("registry"))};
};

TEST_F(SettingsCommandTest, TheSamePasswordSetTwiceIsStoredAsTwoDifferentTexts) {
    // 66 hex digits for a nine-character password, not the 2 + 2 × 9 = 20 that one pair per
    // character would give.
    const QRegularExpression hex66(QStringLiteral("^[0-9A-F]{66}$"));
    QStringList texts;
    for (int time = 0; time < 2; ++time) {
        const ProgramRun outcome =
            settings({QStringLiteral("set"), QStringLiteral("--password-stdin")}, "Pa55 word\n");
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        texts.append(stored(QStringLiteral("Password")));
        EXPECT_TRUE(hex66.match(texts.last()).hasMatch()) << texts.last().toStdString();
        EXPECT_EQ(readRunSettings(registry_).password, QStringLiteral("Pa55 word"));
    }
    // Each set draws a new seed, so the stored texts differ while both read back as the same
    // password.
    EXPECT_NE(texts.at(0), texts.at(1));
}

TEST_F(SettingsCommandTest, SetEditsTheListAsTheSetupDialogDoes) {
    // The list is read back as the setup dialog would load it, with "*" marking the checked entry.
    const auto set = [&](const QStringList& arguments) {
        const ProgramRun outcome = settings(QStringList{QStringLiteral("set")} + arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        QStringList entries;
        for (const DatabaseEntry& entry : toSetupSettings(loadSetupSettings(registry_)).databases) {
            entries.append(entry.path + (entry.checked ? QStringLiteral("*") : QString()));
        }
        return entries;
    };
    // The first database added is checked; adding an entry again changes nothing.
    EXPECT_EQ(set({"--add-db", "/p/a.mdb", "--add-db=/p/b.mdb", "--add-db", "/p/a.mdb"}),
              (QStringList{"/p/a.mdb*", "/p/b.mdb"}));
    // Duplicates match case-sensitively, so "/P/A.mdb" is added as a new entry.
    EXPECT_EQ(set({"--add-db", "/P/A.mdb"}), (QStringList{"/p/a.mdb*", "/p/b.mdb", "/P/A.mdb"}));
    // --use-db adds a path not yet listed and checks it alone.
    EXPECT_EQ(set({"--use-db", "/p/c.mdb"}),
              (QStringList{"/p/a.mdb", "/p/b.mdb", "/P/A.mdb", "/p/c.mdb*"}));
    EXPECT_EQ(set({"--use-db", "/p/b.mdb"}),
              (QStringList{"/p/a.mdb", "/p/b.mdb*", "/P/A.mdb", "/p/c.mdb"}));
    EXPECT_EQ(set({"--remove-db", "/p/c.mdb"}), (QStringList{"/p/a.mdb", "/p/b.mdb*", "/P/A.mdb"}));
    // Removing the checked entry checks the first one left.
    EXPECT_EQ(set({"--remove-db", "/p/b.mdb"}), (QStringList{"/p/a.mdb*", "/P/A.mdb"}));
    // The checked entry is also stored as DBFile, and Path2 reads back empty.
    EXPECT_EQ(stored(QStringLiteral("DBFile")), QStringLiteral("/p/a.mdb"));
    EXPECT_EQ(stored(QStringLiteral("Path2")), QString());
}

TEST_F(SettingsCommandTest, DatabasesAreStoredAbsoluteAndAMissingOneIsWarnedAbout) {
    writeFile(QStringLiteral("companies/here.mdb"), "x");
    // Run from the companies folder, so both relative paths are made absolute there. Only gone.mdb
    // is missing: it draws a warning on standard error and is still added with exit code 0.
    const ProgramRun added = settings({"set", "--add-db", "here.mdb", "--use-db", "../gone.mdb"},
                                      {}, path(QStringLiteral("companies")));
    EXPECT_EQ(added.exitCode, 0);
    EXPECT_EQ(added.err, QStringLiteral("warning: the database %1 does not exist\n")
                             .arg(path(QStringLiteral("gone.mdb"))));
    EXPECT_EQ(added.out, QStringLiteral("settings: the link settings saved in %1\n")
                             .arg(registry_.hiveFile(Hive::CurrentUser)));
    EXPECT_EQ(readSetupSettings(registry_).databases,
              (QStringList{path(QStringLiteral("companies/here.mdb")),
                           path(QStringLiteral("gone.mdb"))}));
    // --use-db checked gone.mdb, so DBFile holds its absolute path.
    EXPECT_EQ(stored(QStringLiteral("DBFile")), path(QStringLiteral("gone.mdb")));
    // Removed by the path as typed from the same folder.
    EXPECT_EQ(settings({"set", "--remove-db", "../gone.mdb"}, {}, path(QStringLiteral("companies")))
                  .exitCode,
              0);
    EXPECT_EQ(readSetupSettings(registry_).databases,
              QStringList{path(QStringLiteral("companies/here.mdb"))});
}

// With --password-stdin and no line of input, the whole command fails with code 2. Its --user
// OTHER is not stored, and the password and default user stay as they were.
TEST_F(SettingsCommandTest, PasswordFromStdinNeedsALineAndAnEmptyLineClearsIt) {
    ASSERT_EQ(settings({"set", "--password-stdin"}, "first\n").exitCode, 0);
    const ProgramRun nothing = settings({"set", "--password-stdin", "--user", "OTHER"}, "");
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_TRUE(nothing.err.startsWith(
        QStringLiteral("error: settings: --password-stdin found no line on standard input\n")))
        << nothing.err.toStdString();
    EXPECT_EQ(readRunSettings(registry_).password, QStringLiteral("first"));
    EXPECT_EQ(readRunSettings(registry_).user, QStringLiteral("MANAGER"));

    // A lone newline is an empty line, and it clears the password.
    ASSERT_EQ(settings({"set", "--password-stdin"}, "\n").exitCode, 0);
    EXPECT_EQ(readRunSettings(registry_).password, QString());
}

// The second set names only the user and debug, so the password, company pay and default rates
// from the first set survive.
TEST_F(SettingsCommandTest, SetKeepsWhatItIsNotTold) {
    ASSERT_EQ(settings({"set", "--user", "CLERK", "--password-stdin", "--debug", "on",
                        "--company-pay", "on", "--default-rates", "off"},
                       "hidden\n")
                  .exitCode,
              0);
    ASSERT_EQ(settings({"set", "--user", "BOSS", "--debug=off"}).exitCode, 0);
    const LinkSettings read = readRunSettings(registry_);
    EXPECT_EQ(read.user, QStringLiteral("BOSS"));
    EXPECT_EQ(read.password, QStringLiteral("hidden"));
    EXPECT_FALSE(read.debug);
    EXPECT_TRUE(read.companyPay);
    EXPECT_FALSE(read.defaultRates);
}

TEST_F(SettingsCommandTest, ShowPrintsTheSettingsButNeverThePassword) {
    ASSERT_EQ(settings({"set", "--user", "CLERK", "--password-stdin", "--add-db", "/p/a.mdb",
                        "--add-db", "/p/b.mdb"},
                       "hunter2\n")
                  .exitCode,
              0);
    const ProgramRun text = settings({QStringLiteral("show")});
    const ProgramRun json = settings({QStringLiteral("show"), QStringLiteral("--json")});
    // Neither the plain password nor its stored scrambled text appears in either output; JSON
    // gives only password_set.
    for (const ProgramRun& outcome : {text, json}) {
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_FALSE(outcome.out.contains(QStringLiteral("hunter2")));
        EXPECT_FALSE(outcome.out.contains(stored(QStringLiteral("Password"))));
    }
    EXPECT_TRUE(text.out.contains(QStringLiteral("  * /p/a.mdb\n    /p/b.mdb\n")));
    // RatePos and hours_pos were never set, so show prints values for settings that were not
    // written.
    EXPECT_TRUE(text.out.contains(QStringLiteral("RatePos       1\n")));

    const QJsonObject shown = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(shown.value("user").toString(), QStringLiteral("CLERK"));
    EXPECT_TRUE(shown.value("password_set").toBool());
    EXPECT_EQ(shown.value("hours_pos").toInt(), 2);
    EXPECT_EQ(shown.value("databases").toArray().size(), 2);
    EXPECT_TRUE(shown.value("databases").toArray().at(0).toObject().value("active").toBool());
}

TEST_F(SettingsCommandTest, ShowEscapesControlCharactersOfNamesAndPaths) {
    // The user name and path carry escape and bell characters, which show must print as \x hex
    // escapes.
    ASSERT_EQ(settings({"set", "--user", "A\x1b[2J", "--use-db", "/p/\x1b]0;t\x07.mdb"}).exitCode,
              0);
    const ProgramRun text = settings({QStringLiteral("show")});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_FALSE(text.out.contains(QChar(0x1b)));
    EXPECT_FALSE(text.out.contains(QChar(0x07)));
    EXPECT_TRUE(text.out.contains(QStringLiteral("User          A\\x1b[2J\n")));
    EXPECT_TRUE(text.out.contains(QStringLiteral("  * /p/\\x1b]0;t\\x07.mdb\n")));
}

// With no key, show reports key_exists false and the default user, and the current-user hive file
// is never created.
TEST_F(SettingsCommandTest, ShowOnAMissingKeyShowsTheRunsDefaultsAndWritesNothing) {
    const ProgramRun json = settings({QStringLiteral("show"), QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonObject shown = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_FALSE(shown.value("key_exists").toBool());
    EXPECT_FALSE(shown.value("password_set").toBool());
    EXPECT_EQ(shown.value("user").toString(), QStringLiteral("MANAGER"));
    EXPECT_FALSE(QFile::exists(registry_.hiveFile(Hive::CurrentUser)));
}

TEST_F(SettingsCommandTest, BadOptionsStopWithAnErrorAndChangeNothing) {
    // Covers a bad flag value, a missing value, an unknown option, a value given to
    // --password-stdin, a blank path, removing an unlisted path, a 33-character user, an unknown
    // show format, an unknown action and no action at all.
    const std::vector<QStringList> cases = {
        {"set", "--debug", "maybe"},
        {"set", "--company-pay"},
        {"set", "--frobnicate"},
        {"set", "--password-stdin=x"},
        {"set", "--add-db", "   "},
        {"set", "--remove-db", "/not/listed.mdb"},
        {"set", "--user", QString(33, u'u')},
        {"show", "--xml"},
        {"list"},
        {},
    };
    for (const QStringList& arguments : cases) {
        const ProgramRun outcome = settings(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("error: "))) << outcome.err.toStdString();
    }
    // No case wrote anything, so the hive file still does not exist.
    EXPECT_FALSE(QFile::exists(registry_.hiveFile(Hive::CurrentUser)));
}

TEST_F(SettingsCommandTest, UnreadableSettingsStopBothActions) {
    // "ZZ" cannot be unscrambled, so set and show both stop with code 2, and set stores no User.
    registry_.createKey(Hive::CurrentUser, kKey);
    registry_.writeString(Hive::CurrentUser, kKey, QStringLiteral("Password"),
                          QStringLiteral("ZZ"));
    const ProgramRun set =
        settings({QStringLiteral("set"), QStringLiteral("--user"), QStringLiteral("X")});
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_TRUE(
        set.err.startsWith(QStringLiteral("error: Error reading preferences  Invalid data in "
                                          "'Password'")))
        << set.err.toStdString();
    EXPECT_EQ(stored(QStringLiteral("User")), QString());
    const ProgramRun show = settings({QStringLiteral("show")});
    EXPECT_EQ(show.exitCode, 2);
    EXPECT_TRUE(
        show.err.startsWith(QStringLiteral("error: Error reading preferences Invalid data")))
        << show.err.toStdString();
}

// --data sets DBPath of Quelm.Ini, what the export's menu entry opens: a folder absolute, an
// alias as it is; a path that is neither is stored with a warning. Alone, it leaves the link
// settings alone, even unreadable ones.
TEST_F(SettingsCommandTest, DataSetsTheDataFolderOfQuelmIni) {
    // groupdt.db makes "quelm" an existing folder, and the [QSRV] section makes QSRV an alias. The
    // unreadable Password checks that --data alone never reads the link settings.
    writeFile(QStringLiteral("quelm/groupdt.db"), "");
    writeFile(QStringLiteral("windows/QUELMDB.INI"),
              "[QSRV]\r\nDBTYPE=MYSQL\r\nDatabase=quelm\r\nUser=clerk\r\n"
              "Socket=/run/mysqld/mysqld.sock\r\n");
    registry_.createKey(Hive::CurrentUser, kKey);
    registry_.writeString(Hive::CurrentUser, kKey, QStringLiteral("Password"),
                          QStringLiteral("ZZ"));
    const QString ini = path(QStringLiteral("windows/Quelm.Ini"));
    const struct {
        const char* given;
        QString stored;
        QString out;
        QString err;
    } cases[] = {
        {"quelm",
         path(QStringLiteral("quelm")),
         QStringLiteral("settings: DBPath %1 saved in %2\n")
             .arg(path(QStringLiteral("quelm")), ini),
         {}},
        {"QSRV",
         QStringLiteral("QSRV"),
         QStringLiteral("settings: DBPath QSRV (an alias) saved in %1\n").arg(ini),
         {}},
        {"gone", path(QStringLiteral("gone")),
         QStringLiteral("settings: DBPath %1 saved in %2\n").arg(path(QStringLiteral("gone")), ini),
         QStringLiteral("warning: the data folder %1 is not a folder, nor an alias of "
                        "QUELMDB.INI\n")
             .arg(path(QStringLiteral("gone")))},
    };
    // Each run starts in the root, so "quelm" and "gone" resolve against it. "gone" is neither
    // folder nor alias, yet it is stored absolute with only a warning and exit code 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const ProgramRun set = settings({"set", "--data", c.given}, {}, root());
        EXPECT_EQ(set.exitCode, 0);
        EXPECT_EQ(set.out, c.out);
        EXPECT_EQ(set.err, c.err);
        const QSettings written(ini, QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("DatabaseEngine/DBPath")).toString(), c.stored);
    }
    // The unreadable password is left as it was, and a blank --data value is refused with code 2.
    EXPECT_EQ(stored(QStringLiteral("Password")), QStringLiteral("ZZ"));
    EXPECT_EQ(settings({"set", "--data", " "}).exitCode, 2);
}

}  // namespace
}  // namespace quelm
