#pragma once

#include "platform/registry/registry.h"

#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace quelm {

// The keys of one hive in memory, as a tree, so that reading a key path costs its length however
// deep it is. The root key (path "") always exists; a key's parents exist whenever it does.
class HiveContents {
public:
    HiveContents();

    // The components of a key path below the hive; nullopt when one is empty ("A\\\\B", "A\\").
    static std::optional<QStringList> splitPath(const QString& path);

    const RegistryKey* find(const QString& path) const;
    RegistryKey* find(const QString& path);
    // Creates the key and any missing parents, keeping the case of those that exist.
    RegistryKey& ensure(const QStringList& components);
    // Removes the key and its subkeys; the root cannot be removed.
    bool remove(const QString& path);

    // Parents before their subkeys, siblings in case-insensitive order.
    std::vector<const RegistryKey*> keysInOrder() const;

private:
    struct Node {
        RegistryKey key;
        std::map<QString, std::unique_ptr<Node>> subkeys;  // by case-folded name
    };

    const Node* findNode(const QStringList& components) const;

    std::unique_ptr<Node> root_;
};

}  // namespace quelm
