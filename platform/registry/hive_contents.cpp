/*
 * Stores a hive's keys as a tree of nodes owned through unique_ptr, each holding a RegistryKey
 * named with its own component and a map of subkeys keyed by the case-folded name. Every method
 * that takes a path first runs splitPath and then walks the maps one component at a time. Lookups
 * therefore ignore case, while ensure keeps the case a key was first created with. find and remove
 * share findNode. copyOf walks the same way but gathers the stored names to rebuild the whole
 * path, and forEachKey rebuilds whole paths while it traverses.
 */
#include "platform/registry/hive_contents.h"

#include <utility>

namespace quelm {

HiveContents::HiveContents() : root_(std::make_unique<Node>()) {}

std::optional<QStringList> HiveContents::splitPath(const QString& path) {
    // An empty path names the root and gives no components, which is not the same as an empty name
    // between backslashes.
    if (path.isEmpty()) {
        return QStringList();
    }
    // For example "Software\\Quelm" gives two components, while "A\\\\B" gives "A", "", "B" and
    // the loop below rejects it.
    const QStringList components = path.split(QLatin1Char('\\'));
    for (const QString& component : components) {
        if (component.isEmpty()) {
            return std::nullopt;
        }
    }
    return components;
}

const HiveContents::Node* HiveContents::findNode(const QStringList& components) const {
    const Node* node = root_.get();
    for (const QString& component : components) {
        // Folding case here matches the keys that ensure stores, so "SOFTWARE" finds "Software".
        const auto found = node->subkeys.find(component.toCaseFolded());
        if (found == node->subkeys.end()) {
            return nullptr;
        }
        node = found->second.get();
    }
    return node;
}

const RegistryKey* HiveContents::find(const QString& path) const {
    const std::optional<QStringList> components = splitPath(path);
    const Node* node = components ? findNode(*components) : nullptr;
    return node ? &node->key : nullptr;
}

RegistryKey* HiveContents::find(const QString& path) {
    // Reuses the const lookup; the node belongs to this non-const object, so the cast only hands
    // back what the caller may already modify.
    return const_cast<RegistryKey*>(std::as_const(*this).find(path));
}

RegistryKey& HiveContents::ensure(const QStringList& components) {
    Node* node = root_.get();
    for (const QString& component : components) {
        // operator[] inserts an empty unique_ptr for a missing name, which the next lines fill; an
        // existing node keeps its stored name, so ensure({"software"}) after "Software" returns
        // the key named "Software".
        std::unique_ptr<Node>& subkey = node->subkeys[component.toCaseFolded()];
        if (!subkey) {
            subkey = std::make_unique<Node>(Node{RegistryKey(component), {}});
        }
        node = subkey.get();
    }
    return node->key;
}

bool HiveContents::remove(const QString& path) {
    const std::optional<QStringList> components = splitPath(path);
    // No components means the root, which is never removed.
    if (!components || components->isEmpty()) {
        return false;
    }
    // The parent is every component but the last: for "A\\B\\C" it finds "A\\B" and erases "c"
    // from its map, and dropping that unique_ptr frees the whole subtree.
    Node* parent = const_cast<Node*>(findNode(components->first(components->size() - 1)));
    return parent != nullptr && parent->subkeys.erase(components->last().toCaseFolded()) > 0;
}

std::optional<RegistryKey> HiveContents::copyOf(const QString& path) const {
    const std::optional<QStringList> components = splitPath(path);
    if (!components) {
        return std::nullopt;
    }
    const Node* node = root_.get();
    QStringList created;
    for (const QString& component : *components) {
        const auto found = node->subkeys.find(component.toCaseFolded());
        if (found == node->subkeys.end()) {
            return std::nullopt;
        }
        node = found->second.get();
        // Appends the stored names, not the caller's, so copyOf("software\\quelm") gives the path
        // "Software\\Quelm".
        created.append(node->key.path());
    }
    // The stored key carries only its own name, so a new key with the whole path is built and
    // every value is set into it.
    RegistryKey copy(created.join(QLatin1Char('\\')));
    for (const auto& [name, value] : node->key.values()) {
        copy.set(name, value);
    }
    return copy;
}

void HiveContents::forEachKey(
    const std::function<void(const QString& path, const RegistryKey& key)>& visit) const {
    // Depth first without recursion, which a deep hive would exhaust.
    std::vector<std::pair<const Node*, QString>> pending{{root_.get(), QString()}};
    // Subkeys are pushed in reverse map order so that the first one is popped next: parents come
    // before their subkeys and siblings in folded-name order.
    while (!pending.empty()) {
        auto [node, path] = std::move(pending.back());
        pending.pop_back();
        visit(path, node->key);
        for (auto subkey = node->subkeys.rbegin(); subkey != node->subkeys.rend(); ++subkey) {
            const QString& name = subkey->second->key.path();
            pending.emplace_back(subkey->second.get(),
                                 path.isEmpty() ? name : path + QLatin1Char('\\') + name);
        }
    }
}

}  // namespace quelm
