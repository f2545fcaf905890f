/*
 * Reads and writes the link's settings under the current user's registry key. Reads go through
 * SettingsReader, whose every value falls back to a default. The run side creates a missing key
 * with defaults. The setup side first copies an older machine-wide key into a missing user's key,
 * then reads the path slots Path<n> into a database list. The setup save writes the password
 * scrambled and padded, and rewrites the slots.
 */
#include "link/link_settings.h"

#include "common/error.h"
#include "common/windows1252.h"
#include "link/scramble.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace quelm {

namespace {

const QString kKey = QString::fromLatin1(kLinkSettingsKey);
const QString kRunDefaultDatabasePath = QString::fromLatin1(kRunDefaultDatabase);
const QString kDefaultUserName = QString::fromLatin1(kDefaultUser);
constexpr int kDefaultPathCount = 10;
// The password is padded to this length before scrambling; readers strip the padding with
// trimmedOfBlanks.
constexpr qsizetype kStoredPasswordLength = 32;

QString switchText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString slotName(qsizetype slot) {
    return QStringLiteral("Path") + QString::number(slot);
}

bool isDecimalDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar character) {
        return character >= u'0' && character <= u'9';
    });
}

// The slot number of a value named "Path<n>" (n in decimal, without leading zeros), if it is one.
std::optional<qlonglong> slotNumber(const QString& name) {
    if (!name.startsWith(QLatin1String("Path"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const QStringView digits = QStringView(name).mid(4);
    // "Path0" is slot 0 but "Path00" and "Path07" are no slot; digits too long for qlonglong make
    // toLongLong fail.
    bool ok = isDecimalDigits(digits) && (digits.size() == 1 || digits.front() != u'0');
    const qlonglong number = ok ? digits.toLongLong(&ok) : 0;
    return ok ? std::optional<qlonglong>(number) : std::nullopt;
}

// Leading blanks, an optional sign and decimal digits that fit 32 bits, as the system's integer
// conversion reads them; nothing may follow the digits.
std::optional<int> decimalInteger(QStringView text) {
    while (text.startsWith(u' ')) {
        text = text.mid(1);
    }
    const bool hasSign = text.startsWith(u'-') || text.startsWith(u'+');
    bool ok = isDecimalDigits(text.mid(hasSign ? 1 : 0));
    // The digit check refuses text that toInt alone might accept, such as trailing blanks; toInt
    // then refuses overflow. " -5" gives -5, while "5 " and "4294967296" give nullopt and so the
    // caller's fallback.
    const int number = ok ? text.toInt(&ok) : 0;
    return ok ? std::optional<int>(number) : std::nullopt;
}

// The reading rules over one reading of a settings key: a missing key or value gives the
// default, a non-string value fails.
class SettingsReader {
public:
    explicit SettingsReader(std::optional<RegistryKey> key) : key_(std::move(key)) {}

    QString text(const char* name, const QString& fallback) const {
        return readSettingText(key_, name, fallback);
    }

    int integer(const char* name, int fallback) const {
        return readSettingInteger(key_, name, fallback);
    }

    bool flag(const char* name, bool fallback) const {
        return readSettingSwitch(key_, name, fallback);
    }

    // Slots Path0 to Path<pathCount-1> in order, empty ones skipped; an empty list falls back
    // to `dbFile` when that is set.
    QStringList databases(int pathCount, const QString& dbFile) const {
        std::vector<std::pair<qlonglong, QString>> stored;
        if (key_) {
            for (const QString& name : key_->valueNames()) {
                const std::optional<qlonglong> slot = slotNumber(name);
                // Slots at or past pathCount are not listed: with 10, "Path12" is left out.
                if (slot && *slot < pathCount) {
                    stored.emplace_back(*slot, *key_->readString(name));
                }
            }
        }
        // Pairs sort by slot number, so Path10 follows Path9 whatever order valueNames returns.
        std::sort(stored.begin(), stored.end());
        QStringList paths;
        for (const auto& [slot, path] : stored) {
            if (!path.isEmpty()) {
                paths.append(path);
            }
        }
        // Example: every slot empty and DBFile "x.mdb" gives ["x.mdb"].
        if (paths.isEmpty() && !dbFile.isEmpty()) {
            paths.append(dbFile);
        }
        return paths;
    }

private:
    std::optional<RegistryKey> key_;
};

// An empty stored password is no password; anything else must unscramble.
QString unscrambledPassword(const QString& stored, const Registry& registry) {
    if (stored.isEmpty()) {
        return {};
    }
    // The scramble key is read only when a password is stored, so an empty password reads without
    // it.
    const QString scrambleKey = readScrambleKey(registry);
    try {
        // Trimming strips the padding added at save.
        return trimmedOfBlanks(ScrambleText(QStringLiteral("D"), stored, scrambleKey));
    } catch (const Error& error) {
        throw Error(QStringLiteral("Invalid data in 'Password': %1").arg(error.text()));
    }
}

// Scrambles the password so that the stored text changes even when the password does not: a
// seed that happens to repeat the stored text is drawn again.
QString freshlyScrambled(const QString& password, const QString& scrambleKey,
                         const std::optional<RegistryValue>& stored) {
    QString scrambled;
    do {
        scrambled = ScrambleText(QStringLiteral("E"), password, scrambleKey);
    } while (stored && stored->type == RegistryType::String && stored->text == scrambled);
    return scrambled;
}

// The values both defaults writers store, in their order; the run's writer adds the switches
// Debug and CompanyPay.
void writeCommonDefaults(Registry& registry, bool withRunSwitches) {
    const auto write = [&](const char* name, const QString& text) {
        registry.writeString(Hive::CurrentUser, kKey, QString::fromLatin1(name), text);
    };
    write("DBFile", kRunDefaultDatabasePath);
    write("User", kDefaultUserName);
    // An empty Password reads back as no password without touching the scramble key.
    write("Password", QString());
    write("EmpNoPos", QStringLiteral("0"));
    write("HoursPos", QStringLiteral("2"));
    write("RatePos", QStringLiteral("1"));
    if (withRunSwitches) {
        write("Debug", switchText(false));
        write("CompanyPay", switchText(false));
    }
    write("DefaultRates", switchText(true));
}

}  // namespace

QString readSettingText(const std::optional<RegistryKey>& key, const char* name,
                        const QString& fallback) {
    return key ? key->readString(QString::fromLatin1(name)).value_or(fallback) : fallback;
}

int readSettingInteger(const std::optional<RegistryKey>& key, const char* name, int fallback) {
    // A missing value and a non-decimal one both give the fallback: "abc" gives fallback.
    return decimalInteger(readSettingText(key, name, QString())).value_or(fallback);
}

bool readSettingSwitch(const std::optional<RegistryKey>& key, const char* name, bool fallback) {
    // The bool fallback becomes 0 or 1; "2" and "-1" are both on.
    return readSettingInteger(key, name, fallback) != 0;
}

QString trimmedOfBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Comparing with ' ' also strips control characters: "\t pw\r" gives "pw".
    while (begin < end && text.at(begin).unicode() <= u' ') {
        ++begin;
    }
    while (end > begin && text.at(end - 1).unicode() <= u' ') {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool WriteDefaultSettings(Registry& registry) {
    // An existing key is left alone even when values are missing; those then read as their
    // defaults.
    if (registry.keyExists(Hive::CurrentUser, kKey)) {
        return false;
    }
    registry.createKey(Hive::CurrentUser, kKey);
    writeCommonDefaults(registry, true);
    return true;
}

LinkSettings readRunSettings(const Registry& registry) {
    // A missing key gives nullopt, so every setting takes its default.
    const SettingsReader reader(registry.readKey(Hive::CurrentUser, kKey));
    LinkSettings settings;
    settings.dbFile = reader.text("DBFile", kRunDefaultDatabasePath);
    settings.user = reader.text("User", kDefaultUserName);
    settings.password = unscrambledPassword(reader.text("Password", QString()), registry);
    settings.empNoPos = reader.integer("EmpNoPos", 0);
    settings.hoursPos = reader.integer("HoursPos", 2);
    settings.ratePos = reader.integer("RatePos", 1);
    settings.debug = reader.flag("Debug", false);
    settings.companyPay = reader.flag("CompanyPay", false);
    settings.defaultRates = reader.flag("DefaultRates", true);
    return settings;
}

LinkSettings readSetupSettings(const Registry& registry) {
    const SettingsReader reader(registry.readKey(Hive::CurrentUser, kKey));
    LinkSettings settings;
    // The setup side's DBFile default is empty, where the run's is its default database.
    settings.dbFile = reader.text("DBFile", QString());
    settings.user = reader.text("User", kDefaultUserName);
    settings.password = unscrambledPassword(reader.text("Password", QString()), registry);
    settings.pathCount = reader.integer("PathCount", kDefaultPathCount);
    settings.debug = reader.flag("Debug", false);
    settings.companyPay = reader.flag("CompanyPay", false);
    settings.defaultRates = reader.flag("DefaultRates", true);
    // The list is built after pathCount is known, so slots beyond it are ignored.
    settings.databases = reader.databases(settings.pathCount, settings.dbFile);
    return settings;
}

bool carryOverMachineSettings(Registry& registry) {
    // Once this creates the user's key the first test is true, so the carry-over happens at most
    // once.
    if (registry.keyExists(Hive::CurrentUser, kKey) ||
        !registry.keyExists(Hive::LocalMachine, kKey)) {
        return false;
    }
    // Everything is read before the user's key exists: a failed read must not leave an empty
    // user's key behind, which would stop the carry-over for good.
    const SettingsReader machine(registry.readKey(Hive::LocalMachine, kKey));
    const QString user = machine.text("User", kDefaultUserName);
    // The password is copied as stored, still scrambled, so no scramble key is needed here.
    const QString password = machine.text("Password", QString());
    const int pathCount = machine.integer("PathCount", kDefaultPathCount);
    const bool debug = machine.flag("Debug", false);
    const bool companyPay = machine.flag("CompanyPay", false);
    const bool defaultRates = machine.flag("DefaultRates", true);
    const QStringList databases = machine.databases(pathCount, machine.text("DBFile", QString()));

    registry.createKey(Hive::CurrentUser, kKey);
    const auto write = [&](const QString& name, const QString& text) {
        registry.writeString(Hive::CurrentUser, kKey, name, text);
    };
    write(QStringLiteral("User"), user);
    write(QStringLiteral("Password"), password);
    // With DBFile empty, no carried entry starts checked in toSetupSettings.
    write(QStringLiteral("DBFile"), QString());
    write(QStringLiteral("PathCount"), QString::number(pathCount));
    write(QStringLiteral("Debug"), switchText(debug));
    write(QStringLiteral("CompanyPay"), switchText(companyPay));
    write(QStringLiteral("DefaultRates"), switchText(defaultRates));
    // Slots are renumbered from 0 without gaps: machine Path0 empty and Path3 "b" become Path0
    // "b".
    for (qsizetype slot = 0; slot < databases.size(); ++slot) {
        write(slotName(slot), databases.at(slot));
    }
    return true;
}

LinkSettings loadSetupSettings(Registry& registry) {
    // Its result does not matter: the read follows either way.
    carryOverMachineSettings(registry);
    return readSetupSettings(registry);
}

SetupSettings toSetupSettings(const LinkSettings& loaded) {
    SetupSettings settings;
    settings.user = loaded.user;
    settings.password = loaded.password;
    for (const QString& path : loaded.databases) {
        // The comparison is exact and case-sensitive: "C:\a.mdb" is not checked against
        // "c:\a.mdb".
        settings.databases.append({path, path == loaded.dbFile});
    }
    settings.pathCountAtOpen = loaded.pathCount;
    settings.debug = loaded.debug;
    settings.companyPay = loaded.companyPay;
    settings.defaultRates = loaded.defaultRates;
    return settings;
}

void saveSetupSettings(Registry& registry, const SetupSettings& settings) {
    // A bad key setting stops the save before anything is written.
    const QString scrambleKey = readScrambleKey(registry);
    // Stored as '?', such a character would make a password nobody can type.
    if (fromWindows1252(toWindows1252(settings.password)) != settings.password) {
        throw Error(
            QStringLiteral("The password holds a character that cannot be stored: only "
                           "characters of the Windows-1252 code page can"));
    }
    const auto write = [&](const QString& name, const QString& text) {
        registry.writeString(Hive::CurrentUser, kKey, name, text);
    };
    if (!registry.keyExists(Hive::CurrentUser, kKey)) {
        registry.createKey(Hive::CurrentUser, kKey);
        // A new key gets the setup defaults, without the Debug and CompanyPay switches, which are
        // written below anyway.
        writeCommonDefaults(registry, false);
    }
    write(QStringLiteral("User"), settings.user);
    // leftJustified pads to 32 but never cuts, so a longer password is stored whole.
    write(
        QStringLiteral("Password"),
        freshlyScrambled(settings.password.leftJustified(kStoredPasswordLength, u' '), scrambleKey,
                         registry.value(Hive::CurrentUser, kKey, QStringLiteral("Password"))));

    // Every slot below pathCountAtOpen is deleted, empty ones too, so entries dropped in the
    // dialog go; higher slots, such as Path12 when 10 were open, stay.
    for (const QString& name : registry.valueNames(Hive::CurrentUser, kKey)) {
        const std::optional<qlonglong> slot = slotNumber(name);
        if (slot && *slot < settings.pathCountAtOpen) {
            registry.deleteValue(Hive::CurrentUser, kKey, name);
        }
    }
    QString active;
    // Entries fill Path0 upwards in list order; if more than one is checked, the last becomes
    // DBFile.
    for (qsizetype slot = 0; slot < settings.databases.size(); ++slot) {
        const DatabaseEntry& entry = settings.databases.at(slot);
        write(slotName(slot), entry.path);
        if (entry.checked) {
            active = entry.path;
        }
    }
    write(QStringLiteral("DBFile"), active);
    // PathCount only grows: 12 entries opened at 10 write 12, 3 entries leave it at 10.
    if (settings.databases.size() > settings.pathCountAtOpen) {
        write(QStringLiteral("PathCount"), QString::number(settings.databases.size()));
    }
    write(QStringLiteral("Debug"), switchText(settings.debug));
    write(QStringLiteral("CompanyPay"), switchText(settings.companyPay));
    write(QStringLiteral("DefaultRates"), switchText(settings.defaultRates));
}

}  // namespace quelm
