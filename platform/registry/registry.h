#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quelm {

enum class Hive { CurrentUser, LocalMachine };

enum class RegistryType { String, ExpandString, DWord, Binary };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    QString text;              // String, ExpandString
    std::uint32_t number = 0;  // DWord
    QByteArray bytes;          // Binary

    static RegistryValue string(const QString& text);
    static RegistryValue dword(std::uint32_t number);
};

// The registry: one text file per hive in the registry export format. Key paths use '\' and are
// given below the hive ("SOFTWARE\\Veltran\\Sage Payroll"); key and value names compare without
// regard to letter case; the empty value name is the key's default value. Every change is written
// at once, atomically, under a lock that other processes honour. Failures throw quelm::Error.
class Registry {
public:
    // The hive files inside `folder` ("HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg").
    explicit Registry(const QString& folder);
    Registry(const QString& currentUserFile, const QString& localMachineFile);
    // QUELM_REGISTRY when set, else the user's and the machine's configuration folders.
    static Registry fromEnvironment();

    QString hiveFile(Hive hive) const;

    bool keyExists(Hive hive, const QString& key) const;
    // Creates the key and its parents; fails with "Failed to create key %s".
    void createKey(Hive hive, const QString& key);
    // Deletes the key, its values and its subkeys.
    void deleteKey(Hive hive, const QString& key);
    QStringList valueNames(Hive hive, const QString& key) const;

    // Missing key or value: nullopt.
    std::optional<RegistryValue> value(Hive hive, const QString& key, const QString& name) const;
    // A plain or expandable string; nullopt when missing; "Invalid data type for '%s'" otherwise.
    std::optional<QString> readString(Hive hive, const QString& key, const QString& name) const;
    // The key must exist; fails with "Failed to set data for '%s'".
    void setValue(Hive hive, const QString& key, const QString& name, const RegistryValue& value);
    void writeString(Hive hive, const QString& key, const QString& name, const QString& text);
    // Returns whether there was such a value.
    bool deleteValue(Hive hive, const QString& key, const QString& name);

private:
    QString currentUserFile_;
    QString localMachineFile_;
};

}  // namespace quelm
