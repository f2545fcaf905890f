#include "platform/registry/hive_contents.h"

#include <utility>

namespace quelm {

HiveContents::HiveContents() {
    keys_.emplace(QStringList(), RegistryKey());
}

std::optional<QStringList> HiveContents::splitPath(const QString& path) {
    if (path.isEmpty()) {
        return QStringList();
    }
    const QStringList components = path.split(QLatin1Char('\\'));
    for (const QString& component : components) {
        if (component.isEmpty()) {
            return std::nullopt;
        }
    }
    return components;
}

QStringList HiveContents::folded(const QStringList& components) {
    QStringList result;
    result.reserve(components.size());
    for (const QString& component : components) {
        result.append(component.toCaseFolded());
    }
    return result;
}

const RegistryKey* HiveContents::find(const QString& path) const {
    const std::optional<QStringList> components = splitPath(path);
    if (!components) {
        return nullptr;
    }
    const auto found = keys_.find(folded(*components));
    return found == keys_.end() ? nullptr : &found->second;
}

RegistryKey* HiveContents::find(const QString& path) {
    return const_cast<RegistryKey*>(std::as_const(*this).find(path));
}

RegistryKey& HiveContents::ensure(const QStringList& components) {
    auto key = keys_.begin();  // the root
    QString path;
    for (qsizetype depth = 1; depth <= components.size(); ++depth) {
        const QStringList prefix = components.first(depth);
        auto found = keys_.find(folded(prefix));
        if (found == keys_.end()) {
            const QString created =
                path.isEmpty() ? prefix.last() : path + QLatin1Char('\\') + prefix.last();
            found = keys_.emplace(folded(prefix), RegistryKey(created)).first;
        }
        key = found;
        path = key->second.path();
    }
    return key->second;
}

bool HiveContents::remove(const QString& path) {
    const std::optional<QStringList> components = splitPath(path);
    if (!components || components->isEmpty()) {
        return false;
    }
    const QStringList prefix = folded(*components);
    bool removed = false;
    for (auto key = keys_.lower_bound(prefix);
         key != keys_.end() && key->first.mid(0, prefix.size()) == prefix;) {
        key = keys_.erase(key);
        removed = true;
    }
    return removed;
}

std::vector<const RegistryKey*> HiveContents::keysInOrder() const {
    std::vector<const RegistryKey*> keys;
    keys.reserve(keys_.size());
    for (const auto& [folded, key] : keys_) {
        keys.push_back(&key);
    }
    return keys;
}

}  // namespace quelm
