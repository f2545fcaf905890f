#pragma once

#include "platform/registry/registry.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quelm {

// The keys of one hive in memory, as a tree that holds each key's own name only, so that reading
// a key path costs its length however deep it is and memory grows with the file, not with the
// square of its depth. The root key (path "") always exists; a key's parents exist whenever it
// does. The keys found in it have their own name as path(); copyOf() gives the whole path.
class HiveContents {
public:
    HiveContents();

    // The components of a key path below the hive; nullopt when one is empty ("A\\\\B", "A\\").
    static std::optional<QStringList> splitPath(const QString& path);

    const RegistryKey* find(const QString& path) const;
    RegistryKey* find(const QString& path);
    // The key with its whole path as created; nullopt when missing.
    std::optional<RegistryKey> copyOf(const QString& path) const;
    // Creates the key and any missing parents, keeping the case of those that exist.
    RegistryKey& ensure(const QStringList& components);
    // Removes the key and its subkeys; the root cannot be removed.
    bool remove(const QString& path);

    // Each key with its whole path: parents before their subkeys, siblings in case-insensitive
    // order.
    void forEachKey(
        const std::function<void(const QString& path, const RegistryKey& key)>& visit) const;

private:
    struct Node {
        RegistryKey key;
        std::map<QString, std::unique_ptr<Node>> subkeys;  // by case-folded name
    };

    const Node* findNode(const QStringList& components) const;

    std::unique_ptr<Node> root_;
};

}  // namespace quelm
