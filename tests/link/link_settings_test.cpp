/*
 * Checks how the link settings are read from a Registry, written to it and carried over inside it,
 * using a Registry kept under a path in the test's temporary folder. readRunSettings serves the
 * run and readSetupSettings serves the setup dialog. Each reader has its own defaults and reads
 * only some values, and either reader fails on a value of the wrong type or with bad data.
 * saveSetupSettings scrambles the password, rewrites the database list slots and writes the
 * position defaults only when the key is new. carryOverMachineSettings copies a LocalMachine key
 * into CurrentUser only while the user has none; loadSetupSettings does this as part of loading.
 */
#include "link/link_settings.h"
#include "link/scramble.h"
#include "platform/registry/registry.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

#include <QRegularExpression>

#include <optional>
#include <tuple>

namespace quelm {
namespace {

using testing::errorTextOf;

// Every value in these tests lives under this one key, in whichever hive a test names.
const QString kKey = QString::fromLatin1(kLinkSettingsKey);
// The DBFile the run falls back to; it is compared verbatim, so its case and backslashes matter.
const QString kRunDefaultDatabase =
    QStringLiteral("c:\\sage data\\sage payroll\\company_001\\paydata\\payroll.mdb");

class LinkSettingsTest : public testing::TempFolderTest {
protected:
    // Creates the key first so a value can be written even after a test has deleted the key.
    void store(Hive hive, const QString& name, const RegistryValue& value) {
        registry_.createKey(hive, kKey);
        registry_.setValue(hive, kKey, name, value);
    }
    void store(const QString& name, const QString& text) {
        store(Hive::CurrentUser, name, RegistryValue::string(text));
    }
    // A missing value reads as "(missing)" so it stays distinct from a value stored as empty text.
    QString stored(const QString& name, Hive hive = Hive::CurrentUser) const {
        return registry_.readString(hive, kKey, name).value_or(QStringLiteral("(missing)"));
    }
    // The tests compare these lists in order, and their expected orders are not alphabetical, so
    // they rely on the order in which valueNames returns names.
    QStringList storedNames() const { return registry_.valueNames(Hive::CurrentUser, kKey); }

    Registry registry_{path(QStringLiteral("registry"))};
};

// A setting as text, to compare a table of cases with.
QString field(const LinkSettings& settings, const QString& name) {
    // Booleans are shown as on/off so a case can state them as text next to the string and number
    // settings.
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    if (name == QLatin1String("DBFile"))
        return settings.dbFile;
    if (name == QLatin1String("User"))
        return settings.user;
    if (name == QLatin1String("Password"))
        return settings.password;
    if (name == QLatin1String("EmpNoPos"))
        return QString::number(settings.empNoPos);
    if (name == QLatin1String("HoursPos"))
        return QString::number(settings.hoursPos);
    if (name == QLatin1String("RatePos"))
        return QString::number(settings.ratePos);
    if (name == QLatin1String("Debug"))
        return onOff(settings.debug);
    if (name == QLatin1String("CompanyPay"))
        return onOff(settings.companyPay);
    if (name == QLatin1String("DefaultRates"))
        return onOff(settings.defaultRates);
    if (name == QLatin1String("PathCount"))
        return QString::number(settings.pathCount);
    // A mistyped setting name in a table then fails its comparison instead of silently matching.
    return QStringLiteral("(no such setting)");
}

// One setting stored one way, with what each reader should report; a null expectation means that
// reader is not checked for the value.
struct ReadCase {
    const char* name;
    std::optional<RegistryValue> value;  // nullopt: the value is missing
    const char* run;                     // as the run reads it; nullptr: the run does not read it
    const char* setup;                   // as the setup dialog reads it; nullptr: not read there
};

TEST_F(LinkSettingsTest, ReadingRules) {
    const auto text = [](const char* value) {
        return RegistryValue::string(QString::fromUtf8(value));
    };
    // Positions accept a sign and leading blanks ("+5" gives 5, "   -3" gives -3). A trailing
    // blank, a tab, an inner blank, a decimal point or an out-of-range number falls back to the
    // default, 2 for HoursPos. Debug is on for any non-zero number, -1 included, and off for text
    // such as "yes". DefaultRates "on" keeps its default of on. A missing DBFile gives the run its
    // default path and the setup an empty one. An expandable string is read as stored, unexpanded.
    // PathCount is read only by the setup, with 10 as its default.
    const std::vector<ReadCase> cases = {
        {"DBFile", std::nullopt, "c:\\sage data\\sage payroll\\company_001\\paydata\\payroll.mdb",
         ""},
        {"DBFile", text("d:\\pay.mdb"), "d:\\pay.mdb", "d:\\pay.mdb"},
        {"DBFile", RegistryValue::expandString(QStringLiteral("%D%\\p.mdb")), "%D%\\p.mdb",
         "%D%\\p.mdb"},
        {"User", std::nullopt, "MANAGER", "MANAGER"},
        {"User", text(""), "", ""},
        {"Password", std::nullopt, "", ""},
        {"Password", text(""), "", ""},
        {"EmpNoPos", std::nullopt, "0", nullptr},
        {"EmpNoPos", text("abc"), "0", nullptr},
        {"EmpNoPos", text(""), "0", nullptr},
        {"EmpNoPos", text("4"), "4", nullptr},
        {"RatePos", std::nullopt, "1", nullptr},
        {"RatePos", text("3"), "3", nullptr},
        {"HoursPos", std::nullopt, "2", nullptr},
        {"HoursPos", text("-1"), "-1", nullptr},
        {"HoursPos", text("+5"), "5", nullptr},
        {"HoursPos", text(" 5"), "5", nullptr},
        {"HoursPos", text("   -3"), "-3", nullptr},
        {"HoursPos", text("5 "), "2", nullptr},
        {"HoursPos", text("\t5"), "2", nullptr},
        {"HoursPos", text("- 5"), "2", nullptr},
        {"HoursPos", text(" "), "2", nullptr},
        {"HoursPos", text("5.0"), "2", nullptr},
        {"HoursPos", text("99999999999"), "2", nullptr},
        {"Debug", std::nullopt, "off", "off"},
        {"Debug", text("2"), "on", "on"},
        {"Debug", text("-1"), "on", "on"},
        {"Debug", text("0"), "off", "off"},
        {"Debug", text("yes"), "off", "off"},
        {"CompanyPay", text("1"), "on", "on"},
        {"DefaultRates", std::nullopt, "on", "on"},
        {"DefaultRates", text("0"), "off", "off"},
        {"DefaultRates", text("on"), "on", "on"},
        {"PathCount", std::nullopt, nullptr, "10"},
        {"PathCount", text("3"), nullptr, "3"},
        {"PathCount", text("x"), nullptr, "10"},
        {"PathCount", text(" 3"), nullptr, "3"},
        {"Debug", text(" 0"), "off", "off"},
        {"Debug", text(" 1"), "on", "on"},
    };
    // Each case recreates an empty key so no value from an earlier case remains, and so "missing"
    // means a missing value under an existing key.
    for (const ReadCase& test : cases) {
        const QString name = QString::fromLatin1(test.name);
        registry_.deleteKey(Hive::CurrentUser, kKey);
        registry_.createKey(Hive::CurrentUser, kKey);
        if (test.value) {
            store(Hive::CurrentUser, name, *test.value);
        }
        const QString where = name + QStringLiteral(" stored as ") +
                              (test.value ? test.value->text : QStringLiteral("(missing)"));
        if (test.run) {
            EXPECT_EQ(field(readRunSettings(registry_), name), QString::fromUtf8(test.run))
                << "run: " << where.toStdString();
        }
        if (test.setup) {
            EXPECT_EQ(field(readSetupSettings(registry_), name), QString::fromUtf8(test.setup))
                << "setup: " << where.toStdString();
        }
    }
}

// With no key at all, both readers return their defaults, and reading does not create the key.
TEST_F(LinkSettingsTest, AMissingKeyReadsAsTheDefaults) {
    const LinkSettings run = readRunSettings(registry_);
    EXPECT_EQ(run.dbFile, kRunDefaultDatabase);
    EXPECT_EQ(run.user, QStringLiteral("MANAGER"));
    EXPECT_TRUE(run.password.isEmpty());
    EXPECT_EQ(std::tuple(run.empNoPos, run.hoursPos, run.ratePos), std::tuple(0, 2, 1));
    EXPECT_EQ(std::tuple(run.debug, run.companyPay, run.defaultRates),
              std::tuple(false, false, true));
    const LinkSettings setup = readSetupSettings(registry_);
    EXPECT_TRUE(setup.dbFile.isEmpty());
    EXPECT_EQ(setup.pathCount, 10);
    EXPECT_TRUE(setup.databases.isEmpty());
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, kKey));
}

// A value whose type or content a reader cannot accept, with the error text each reader that reads
// it must raise.
struct FailCase {
    const char* name;
    RegistryValue value;
    const char* text;
    bool run;    // whether the run reads the value
    bool setup;  // whether the setup dialog reads it
};

// A DWORD or binary value where text is expected fails with a type error. A password must be
// hexadecimal with at least two digits. A reader that does not read a value raises nothing for it,
// so RatePos fails only the run and PathCount and Path1 fail only the setup.
TEST_F(LinkSettingsTest, ReadFailures) {
    const std::vector<FailCase> cases = {
        {"User", RegistryValue::dword(1), "Invalid data type for 'User'", true, true},
        {"Debug", RegistryValue::binary("\x01"), "Invalid data type for 'Debug'", true, true},
        {"RatePos", RegistryValue::dword(3), "Invalid data type for 'RatePos'", true, false},
        {"Password", RegistryValue::string(QStringLiteral("XY01")),
         "Invalid data in 'Password': Scrambled text is not hexadecimal", true, true},
        {"Password", RegistryValue::string(QStringLiteral("7")),
         "Invalid data in 'Password': Scrambled text has fewer than two digits", true, true},
        {"PathCount", RegistryValue::dword(3), "Invalid data type for 'PathCount'", false, true},
        {"Path1", RegistryValue::dword(3), "Invalid data type for 'Path1'", false, true},
    };
    // The text errorTextOf gives when no error was raised, expected from a reader that ignores the
    // bad value.
    const QString none = QString::fromLatin1(testing::kNoError);
    for (const FailCase& test : cases) {
        registry_.deleteKey(Hive::CurrentUser, kKey);
        store(Hive::CurrentUser, QString::fromLatin1(test.name), test.value);
        const QString expected = QString::fromUtf8(test.text);
        EXPECT_EQ(errorTextOf([&] { readRunSettings(registry_); }), test.run ? expected : none)
            << test.name;
        EXPECT_EQ(errorTextOf([&] { readSetupSettings(registry_); }), test.setup ? expected : none)
            << test.name;
    }
}

// All other fields keep the SetupSettings defaults, so only the password differs between saves.
SetupSettings withPassword(const QString& password) {
    SetupSettings settings;
    settings.password = password;
    return settings;
}

// The digit counts are consistent with two extra digits plus two per character, with short
// passwords padded to 32 characters: "abc" and the empty password both give 2 + 2×32 = 66, and 40
// characters give 2 + 2×40 = 82. Reading trims both ends, so " \tin the middle " comes back as "in
// the middle".
TEST_F(LinkSettingsTest, PasswordsAreStoredPaddedAndScrambledAndReadTrimmed) {
    struct Case {
        QString saved;
        QString read;
        qsizetype digits;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("abc"), QStringLiteral("abc"), 66},
        {QString(), QString(), 66},
        {QStringLiteral(" \tin the middle "), QStringLiteral("in the middle"), 66},
        // Exactly 32 characters: not padded, and the trailing blanks are lost on reading.
        {QString(30, u'p') + QStringLiteral("  "), QString(30, u'p'), 66},
        {QString(40, u'q'), QString(40, u'q'), 82},
        {QStringLiteral("Zo\u00EB\u20AC"), QStringLiteral("Zo\u00EB\u20AC"), 66},
    };
    for (const Case& test : cases) {
        saveSetupSettings(registry_, withPassword(test.saved));
        const QString scrambled = stored(QStringLiteral("Password"));
        EXPECT_EQ(scrambled.size(), test.digits) << test.saved.toStdString();
        // Only uppercase hexadecimal digits are stored.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(scrambled).hasMatch());
        EXPECT_EQ(readRunSettings(registry_).password, test.read) << test.saved.toStdString();
        EXPECT_EQ(loadSetupSettings(registry_).password, test.read) << test.saved.toStdString();
    }
}

// Stored as '?', it would make a password nobody could type to connect.
TEST_F(LinkSettingsTest, APasswordWithACharacterTheSettingsCannotHoldIsRefusedUnsaved) {
    // A first save gives a stored password to compare against after the refused one.
    saveSetupSettings(registry_, withPassword(QStringLiteral("old")));
    const QString before = stored(QStringLiteral("Password"));
    // Omega cannot be stored, so the save fails and the earlier scrambled password stays as it
    // was.
    EXPECT_EQ(quelm::testing::errorTextOf([&] {
                  saveSetupSettings(registry_, withPassword(QStringLiteral("\u03A9mega")));
              }),
              QStringLiteral("The password holds a character that cannot be stored: only "
                             "characters of the Windows-1252 code page can"));
    EXPECT_EQ(stored(QStringLiteral("Password")), before);
}

// Scrambling is not deterministic: two saves of one password store different text, yet both read
// back as the same password.
TEST_F(LinkSettingsTest, TheSamePasswordSavedTwiceIsStoredDifferently) {
    saveSetupSettings(registry_, withPassword(QStringLiteral("secret")));
    const QString first = stored(QStringLiteral("Password"));
    EXPECT_EQ(readRunSettings(registry_).password, QStringLiteral("secret"));
    saveSetupSettings(registry_, withPassword(QStringLiteral("secret")));
    const QString second = stored(QStringLiteral("Password"));
    EXPECT_EQ(readRunSettings(registry_).password, QStringLiteral("secret"));
    EXPECT_NE(first, second);
}

// On a missing key the writer returns true and stores nine values, booleans and positions as digit
// text. On any existing key it returns false and leaves every value alone, even a key holding only
// User.
TEST_F(LinkSettingsTest, TheRunsDefaultsWriterCreatesTheKeyOnce) {
    EXPECT_TRUE(WriteDefaultSettings(registry_));
    EXPECT_EQ(storedNames(), (QStringList{"DBFile", "User", "Password", "EmpNoPos", "HoursPos",
                                          "RatePos", "Debug", "CompanyPay", "DefaultRates"}));
    QStringList texts;
    for (const QString& name : storedNames()) {
        texts.append(stored(name));
    }
    EXPECT_EQ(texts,
              (QStringList{kRunDefaultDatabase, "MANAGER", "", "0", "2", "1", "0", "0", "1"}));

    store(QStringLiteral("User"), QStringLiteral("CLERK"));
    EXPECT_FALSE(WriteDefaultSettings(registry_));
    EXPECT_EQ(stored(QStringLiteral("User")), QStringLiteral("CLERK"));
}

// The setup save stores the checked entry of the list as DBFile and writes the list as Path slots
// without a PathCount. It writes the position defaults only when the key did not exist beforehand.
TEST_F(LinkSettingsTest, TheSetupSaveWritesItsDefaultsOnlyWhenTheKeyIsMissing) {
    SetupSettings settings = withPassword(QStringLiteral("pw"));
    settings.user = QStringLiteral("CLERK");
    settings.databases = {{QStringLiteral("a.mdb"), false}, {QStringLiteral("b.mdb"), true}};
    saveSetupSettings(registry_, settings);
    EXPECT_EQ(storedNames(),
              (QStringList{"DBFile", "User", "Password", "EmpNoPos", "HoursPos", "RatePos",
                           "DefaultRates", "Path0", "Path1", "Debug", "CompanyPay"}));
    EXPECT_EQ(stored(QStringLiteral("DBFile")), QStringLiteral("b.mdb"));
    EXPECT_EQ(stored(QStringLiteral("User")), QStringLiteral("CLERK"));
    EXPECT_EQ(stored(QStringLiteral("EmpNoPos")) + stored(QStringLiteral("HoursPos")) +
                  stored(QStringLiteral("RatePos")),
              QStringLiteral("021"));
    EXPECT_EQ(stored(QStringLiteral("PathCount")), QStringLiteral("(missing)"));

    // Recreating the key with only User makes the second save find an existing key, so it adds no
    // positions.
    registry_.deleteKey(Hive::CurrentUser, kKey);
    store(QStringLiteral("User"), QStringLiteral("OLD"));
    saveSetupSettings(registry_, settings);
    EXPECT_EQ(stored(QStringLiteral("EmpNoPos")), QStringLiteral("(missing)"));
}

// Slots Path0 up to PathCount-1 are read, with names matched regardless of case, so PATH2 counts.
// Empty slots are skipped and duplicates kept, while Path4 (at PathCount) and Path02 are ignored.
// The result is A, B, A.
TEST_F(LinkSettingsTest, TheDatabaseListIsReadFromItsSlots) {
    store(QStringLiteral("PathCount"), QStringLiteral("4"));
    store(QStringLiteral("Path0"), QStringLiteral("A"));
    store(QStringLiteral("PATH2"), QStringLiteral("B"));
    store(QStringLiteral("Path1"), QString());
    store(QStringLiteral("Path3"), QStringLiteral("A"));
    store(QStringLiteral("Path4"), QStringLiteral("beyond PathCount"));
    store(QStringLiteral("Path02"), QStringLiteral("not a slot"));
    store(QStringLiteral("DBFile"), QStringLiteral("C"));
    EXPECT_EQ(readSetupSettings(registry_).databases, (QStringList{"A", "B", "A"}));

    // When every slot in range is empty the list falls back to DBFile, and a negative PathCount
    // reads no slots at all.
    store(QStringLiteral("PathCount"), QStringLiteral("3"));
    store(QStringLiteral("Path0"), QString());
    store(QStringLiteral("PATH2"), QString());
    // An empty list falls back to DBFile.
    EXPECT_EQ(readSetupSettings(registry_).databases, QStringList{"C"});
    store(QStringLiteral("PathCount"), QStringLiteral("-1"));
    store(QStringLiteral("Path0"), QStringLiteral("A"));
    EXPECT_EQ(readSetupSettings(registry_).databases, QStringList{"C"});
}

TEST_F(LinkSettingsTest, SavingTheListReplacesTheOldSlotsAndNeverShrinksPathCount) {
    store(QStringLiteral("PathCount"), QStringLiteral("5"));
    for (int slot = 0; slot < 5; ++slot) {
        store(QStringLiteral("Path%1").arg(slot), QStringLiteral("db%1").arg(slot));
    }
    store(QStringLiteral("DBFile"), QStringLiteral("db3"));
    // toSetupSettings marks the entry equal to DBFile as checked, db3 at index 3 here, and
    // pathCountAtOpen records the PathCount of 5.
    SetupSettings settings = toSetupSettings(loadSetupSettings(registry_));
    EXPECT_EQ(settings.pathCountAtOpen, 5);
    ASSERT_EQ(settings.databases.size(), 5);
    EXPECT_TRUE(settings.databases.at(3).checked);

    settings.databases = {{QStringLiteral("db4"), false}, {QStringLiteral("db0"), true}};
    // Saving two entries removes the slots from Path2 up, makes the checked db0 the DBFile and
    // keeps PathCount at 5.
    saveSetupSettings(registry_, settings);
    EXPECT_EQ(readSetupSettings(registry_).databases, (QStringList{"db4", "db0"}));
    EXPECT_EQ(stored(QStringLiteral("DBFile")), QStringLiteral("db0"));
    EXPECT_EQ(stored(QStringLiteral("PathCount")), QStringLiteral("5"));
    for (const char* gone : {"Path2", "Path3", "Path4"}) {
        EXPECT_EQ(stored(QLatin1String(gone)), QStringLiteral("(missing)")) << gone;
    }

    // Two entries reloaded plus five new ones make seven, more than the stored 5, so PathCount
    // grows to 7. With nothing checked, DBFile is stored empty.
    settings = toSetupSettings(loadSetupSettings(registry_));
    for (int extra = 0; extra < 5; ++extra) {
        settings.databases.append({QStringLiteral("new%1").arg(extra), false});
    }
    for (DatabaseEntry& entry : settings.databases) {
        entry.checked = false;
    }
    saveSetupSettings(registry_, settings);
    EXPECT_EQ(stored(QStringLiteral("PathCount")), QStringLiteral("7"));
    EXPECT_EQ(stored(QStringLiteral("Path6")), QStringLiteral("new4"));
    EXPECT_EQ(stored(QStringLiteral("DBFile")), QString());
}

TEST_F(LinkSettingsTest, AnOlderMachineWideCopyIsCarriedOverOnce) {
    // Scrambled with the built-in key, which the readers use here because no machine-wide scramble
    // key is set.
    const QString scrambled =
        ScrambleText(QStringLiteral("E"), QStringLiteral("pw"), QLatin1String(kBuiltInScrambleKey));
    const std::vector<std::pair<QString, QString>> machine = {
        {"User", "HR"},      {"Password", scrambled}, {"DBFile", "m.mdb"}, {"PathCount", "4"},
        {"Path0", "a.mdb"},  {"Path3", "b.mdb"},      {"Path5", "c.mdb"},  {"Debug", "2"},
        {"CompanyPay", "1"}, {"DefaultRates", "0"},   {"EmpNoPos", "7"},
    };
    for (const auto& [name, text] : machine) {
        store(Hive::LocalMachine, name, RegistryValue::string(text));
    }

    // With no user key, loading copies the machine's values first. Debug "2" becomes "1", EmpNoPos
    // is not copied, and the password is copied still scrambled. Path0 and Path3 are compacted
    // into Path0 and Path1, while Path5, beyond the PathCount of 4, is dropped. DBFile is stored
    // empty once a list exists.
    const LinkSettings loaded = loadSetupSettings(registry_);
    EXPECT_EQ(storedNames(), (QStringList{"User", "Password", "DBFile", "PathCount", "Debug",
                                          "CompanyPay", "DefaultRates", "Path0", "Path1"}));
    QStringList texts;
    for (const QString& name : storedNames()) {
        texts.append(stored(name));
    }
    EXPECT_EQ(texts, (QStringList{"HR", scrambled, "", "4", "1", "1", "0", "a.mdb", "b.mdb"}));
    EXPECT_EQ(loaded.user, QStringLiteral("HR"));
    EXPECT_EQ(loaded.password, QStringLiteral("pw"));
    EXPECT_EQ(loaded.databases, (QStringList{"a.mdb", "b.mdb"}));
    EXPECT_TRUE(loaded.dbFile.isEmpty());

    // Once the user has a key, the machine's copy is left alone.
    store(Hive::LocalMachine, QStringLiteral("User"), RegistryValue::string(QStringLiteral("X")));
    // The machine copy is carried over only while the user has no key; afterwards the call returns
    // false and changes nothing.
    EXPECT_FALSE(carryOverMachineSettings(registry_));
    EXPECT_EQ(stored(QStringLiteral("User")), QStringLiteral("HR"));
}

// A machine DBFile with no list becomes the list's only slot, DBFile is blanked, and PathCount is
// written as 10.
TEST_F(LinkSettingsTest, ACarriedOverDBFileBecomesTheOnlyListEntry) {
    store(Hive::LocalMachine, QStringLiteral("DBFile"),
          RegistryValue::string(QStringLiteral("m.mdb")));
    EXPECT_TRUE(carryOverMachineSettings(registry_));
    EXPECT_EQ(stored(QStringLiteral("Path0")), QStringLiteral("m.mdb"));
    EXPECT_EQ(stored(QStringLiteral("DBFile")), QString());
    EXPECT_EQ(stored(QStringLiteral("PathCount")), QStringLiteral("10"));
}

// A machine value of the wrong type stops the carry-over with the type error and leaves no partial
// user key behind.
TEST_F(LinkSettingsTest, AFailedCarryOverLeavesNoUsersKey) {
    store(Hive::LocalMachine, QStringLiteral("User"), RegistryValue::dword(1));
    EXPECT_EQ(errorTextOf([&] { loadSetupSettings(registry_); }),
              QStringLiteral("Invalid data type for 'User'"));
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, kKey));

    registry_.deleteKey(Hive::LocalMachine, kKey);
    // With no machine key there is nothing to carry over: false, and still no user key.
    EXPECT_FALSE(carryOverMachineSettings(registry_));
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, kKey));
}

// A scramble key set under LocalMachine replaces the built-in one for saving and reading. Decoding
// the stored text with that key and trimming the padding gives back the password.
TEST_F(LinkSettingsTest, PasswordsFollowTheMachinesScrambleKey) {
    const QString keyPath = QString::fromLatin1(kScrambleKeyKey);
    registry_.createKey(Hive::LocalMachine, keyPath);
    registry_.writeString(Hive::LocalMachine, keyPath, QLatin1String(kScrambleKeyValue),
                          QStringLiteral("0123456789"));
    saveSetupSettings(registry_, withPassword(QStringLiteral("secret")));
    EXPECT_EQ(readRunSettings(registry_).password, QStringLiteral("secret"));
    EXPECT_EQ(ScrambleText(QStringLiteral("D"), stored(QStringLiteral("Password")),
                           QStringLiteral("0123456789"))
                  .trimmed(),
              QStringLiteral("secret"));

    // A bad key fails reads and stops a save before it writes anything.
    registry_.writeString(Hive::LocalMachine, keyPath, QLatin1String(kScrambleKeyValue),
                          QStringLiteral("short"));
    // An unusable key, here one too short, fails reading with an error naming where the key is
    // kept.
    EXPECT_TRUE(errorTextOf([&] { readRunSettings(registry_); }).startsWith("ScrambleKey under"));
    // With the user key gone, a save that created the key before failing would show up in the
    // check below.
    registry_.deleteKey(Hive::CurrentUser, kKey);
    EXPECT_TRUE(errorTextOf([&] {
                    saveSetupSettings(registry_, withPassword("x"));
                }).startsWith("ScrambleKey under"));
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, kKey));
}

TEST_F(LinkSettingsTest, AFailedWriteCarriesTheRegistryText) {
    // A Registry whose path is a plain file cannot create keys, so each writer fails and reports
    // the registry's own error text.
    Registry blocked(writeFile(QStringLiteral("not-a-folder"), "x"));
    EXPECT_EQ(errorTextOf([&] { saveSetupSettings(blocked, SetupSettings()); }),
              QStringLiteral("Failed to create key SOFTWARE\\Veltran\\Sage Payroll"));
    EXPECT_EQ(errorTextOf([&] { WriteDefaultSettings(blocked); }),
              QStringLiteral("Failed to create key SOFTWARE\\Veltran\\Sage Payroll"));
}

}  // namespace
}  // namespace quelm
