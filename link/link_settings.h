#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelm {

class Registry;
class RegistryKey;

// The link's settings: which payroll database to open as whom, where the fields stand in a line
// of the payroll export file, and how hours are posted.
struct LinkSettings {
    QString dbFile;
    QString user;
    QString password;  // plain text, trimmed
    int empNoPos = 0;
    int hoursPos = 2;
    int ratePos = 1;
    bool debug = false;
    bool companyPay = false;
    bool defaultRates = true;
    int pathCount = 10;
    QStringList databases;
};

// The settings key below HKEY_CURRENT_USER (and, in older installations, HKEY_LOCAL_MACHINE).
inline constexpr char kLinkSettingsKey[] = "SOFTWARE\\Veltran\\Sage Payroll";

// The database a run opens when the settings name none.
inline constexpr char kRunDefaultDatabase[] =
    "c:\\sage data\\sage payroll\\company_001\\paydata\\payroll.mdb";
inline constexpr char kDefaultUser[] = "MANAGER";

// The reading rules of one value of a settings key as read (nullopt: no such key), for readers
// that read value by value: a missing key or value gives the default, a value that is not a
// string throws quelm::Error, an integer whose text is not a decimal integer gives the default, a
// switch is on when its integer is not 0.
QString readSettingText(const std::optional<RegistryKey>& key, const char* name,
                        const QString& fallback);
int readSettingInteger(const std::optional<RegistryKey>& key, const char* name, int fallback);
bool readSettingSwitch(const std::optional<RegistryKey>& key, const char* name, bool fallback);
// Removes blanks and control characters from both ends, as readers do with an unscrambled
// password.
QString trimmedOfBlanks(const QString& text);

// What the readers show before the failure's own text: the run, and the setup dialog.
inline constexpr char kRunReadFailurePrefix[] = "Error reading preferences\r";
inline constexpr char kSetupReadFailurePrefix[] = "Error reading preferences \r";
// The run stops with this after WriteDefaultSettings has created the key.
inline constexpr char kDefaultSettingsAddedText[] =
    "Default settings added to registry.\rPlease ensure the settings are correct\rbefore running "
    "the link again.";

// Run side. Creates the key with the run's defaults when it is missing and returns true then
// (the run stops with its "Default settings added to registry..." message).
bool WriteDefaultSettings(Registry& registry);

// Run side: reads the settings with the run's defaults and the password unscrambled and
// trimmed. Throws quelm::Error with the failure's own text.
LinkSettings readRunSettings(const Registry& registry);

// Setup side: reads with the setup dialog's defaults (no database, "MANAGER", PathCount 10),
// including PathCount and the database list, without writing anything. Throws quelm::Error.
LinkSettings readSetupSettings(const Registry& registry);

// When the user has no settings key and the machine has the older machine-wide one, copies its
// user, scrambled password, PathCount, switches and database list into a new user's key
// (DBFile empty, field positions left out). Returns whether it did.
bool carryOverMachineSettings(Registry& registry);

// The setup dialog's opening: the carry-over, then readSetupSettings. Throws quelm::Error; the
// dialog then reports it after kSetupReadFailurePrefix and starts from a plain LinkSettings{}.
LinkSettings loadSetupSettings(Registry& registry);

struct DatabaseEntry {
    QString path;
    bool checked = false;

    bool operator==(const DatabaseEntry&) const = default;
};

// What the setup dialog saves.
struct SetupSettings {
    QString user;
    QString password;  // plain text
    QList<DatabaseEntry> databases;
    int pathCountAtOpen = 10;  // PathCount as read when the settings were loaded
    bool debug = false;
    bool companyPay = false;
    bool defaultRates = true;
};

// Loaded settings as the dialog shows them: each list entry checked when it equals the active
// database exactly.
SetupSettings toSetupSettings(const LinkSettings& loaded);

// The setup dialog's save: creates the key with the setup defaults when it is missing, writes
// User, the password padded to 32 characters and scrambled, replaces the list slots of
// pathCountAtOpen with the entries, DBFile (the checked entry, else empty), PathCount when the
// list outgrew it, and the three switches. Throws quelm::Error; values written before a failure
// stay written.
void saveSetupSettings(Registry& registry, const SetupSettings& settings);

}  // namespace quelm
