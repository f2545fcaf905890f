#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quelm {

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

// `Other` is any further type of the registry (multi-strings, big-endian numbers, 64-bit numbers,
// ...): kept as its type number and bytes, so that it is written back as it was read.
enum class RegistryType { String, ExpandString, DWord, Binary, Other };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    QString text;              // String, ExpandString
    std::uint32_t number = 0;  // DWord; the type number of Other
    QByteArray bytes;          // Binary, Other

    static RegistryValue string(const QString& text);
    static RegistryValue expandString(const QString& text);
    static RegistryValue dword(std::uint32_t number);
    static RegistryValue binary(const QByteArray& bytes);
    static RegistryValue other(std::uint32_t typeNumber, const QByteArray& bytes);

    bool operator==(const RegistryValue&) const = default;
};

// One key's values as read at one moment. Value names compare without regard to letter case and
// keep the case they were created with; the empty name is the key's default value.
class RegistryKey {
public:
    explicit RegistryKey(QString path = {}) : path_(std::move(path)) {}

    // Below the hive, as created ("SOFTWARE\\Veltran\\Sage Payroll"); empty for the hive's root.
    const QString& path() const { return path_; }
    QStringList valueNames() const;
    // Name and value, in the order they were created.
    const std::vector<std::pair<QString, RegistryValue>>& values() const { return values_; }
    std::optional<RegistryValue> value(const QString& name) const;
    // A plain or expandable string; nullopt when missing; "Invalid data type for '%s'" otherwise.
    std::optional<QString> readString(const QString& name) const;

    // Changes to this copy only; Registry writes them to the hive.
    void set(const QString& name, const RegistryValue& value);
    bool remove(const QString& name);

private:
    // The index of the value, or the number of values when there is none.
    std::size_t position(const QString& name) const;

    QString path_;
    std::vector<std::pair<QString, RegistryValue>> values_;
    // Case-folded name to index in values_, so that a key of many values reads in linear time.
    QHash<QString, std::size_t> positions_;
};

// The registry: one text file per hive in the registry export format. Key paths use '\' and are
// given below the hive ("SOFTWARE\\Veltran\\Sage Payroll"); key and value names compare without
// regard to letter case. Every change is its own transaction: it takes the hive's lock (which
// other processes honour), reads the file afresh, applies the change and replaces the file
// atomically. Failures throw quelm::Error; a malformed file names the file and line.
class Registry {
public:
    // The hive files inside `folder` ("HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg",
    // "HKEY_CLASSES_ROOT.reg").
    explicit Registry(const QString& folder);
    // HKEY_CLASSES_ROOT, where servers register their classes, is machine-wide: its file
    // "HKEY_CLASSES_ROOT.reg" lies beside the machine's hive file.
    Registry(const QString& currentUserFile, const QString& localMachineFile);
    // QUELM_REGISTRY when set, else the user's and the machine's configuration folders.
    static Registry fromEnvironment();

    QString hiveFile(Hive hive) const;

    // All values of a key from one reading of the hive; nullopt when the key is missing.
    std::optional<RegistryKey> readKey(Hive hive, const QString& key) const;
    bool keyExists(Hive hive, const QString& key) const;
    // Creates the key and its parents; fails with "Failed to create key %s".
    void createKey(Hive hive, const QString& key);
    // Deletes the key, its values and its subkeys; returns whether there was such a key.
    bool deleteKey(Hive hive, const QString& key);
    QStringList valueNames(Hive hive, const QString& key) const;

    // Missing key or value: nullopt.
    std::optional<RegistryValue> value(Hive hive, const QString& key, const QString& name) const;
    // A plain or expandable string; nullopt when missing; "Invalid data type for '%s'" otherwise.
    std::optional<QString> readString(Hive hive, const QString& key, const QString& name) const;
    // The key must exist; fails with "Failed to set data for '%s'".
    void setValue(Hive hive, const QString& key, const QString& name, const RegistryValue& value);
    void writeString(Hive hive, const QString& key, const QString& name, const QString& text);
    // Returns whether there was such a value; fails with "Failed to set data for '%s'".
    bool deleteValue(Hive hive, const QString& key, const QString& name);

private:
    QString currentUserFile_;
    QString localMachineFile_;
    QString classesRootFile_;
};

}  // namespace quelm
