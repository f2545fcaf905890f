/*
 * Builds typed registry values and keeps one key's values in a vector in creation order, with a
 * hash from each case-folded name to its index so that lookups by name ignore letter case. Every
 * read and change goes through position(), which yields values_.size() for a missing name. set()
 * appends a new value or overwrites one in place, and remove() rebuilds the whole index because
 * erasing shifts later values down.
 */
#include "common/error.h"
#include "platform/registry/registry.h"

namespace quelm {

RegistryValue RegistryValue::string(const QString& text) {
    RegistryValue value;
    value.text = text;
    return value;
}

RegistryValue RegistryValue::expandString(const QString& text) {
    RegistryValue value;
    value.type = RegistryType::ExpandString;
    value.text = text;
    return value;
}

RegistryValue RegistryValue::dword(std::uint32_t number) {
    RegistryValue value;
    value.type = RegistryType::DWord;
    value.number = number;
    return value;
}

RegistryValue RegistryValue::binary(const QByteArray& bytes) {
    RegistryValue value;
    value.type = RegistryType::Binary;
    value.bytes = bytes;
    return value;
}

RegistryValue RegistryValue::other(std::uint32_t typeNumber, const QByteArray& bytes) {
    RegistryValue value;
    value.type = RegistryType::Other;
    value.number = typeNumber;
    value.bytes = bytes;
    return value;
}

QStringList RegistryKey::valueNames() const {
    QStringList names;
    names.reserve(static_cast<qsizetype>(values_.size()));
    for (const auto& [name, value] : values_) {
        names.append(name);
    }
    return names;
}

// Lookups and insertions both fold case, so "Path" and "PATH" find the same slot. The default of
// values_.size() is the not-found marker that callers compare against.
std::size_t RegistryKey::position(const QString& name) const {
    return positions_.value(name.toCaseFolded(), values_.size());
}

std::optional<RegistryValue> RegistryKey::value(const QString& name) const {
    const std::size_t index = position(name);
    return index < values_.size() ? std::optional<RegistryValue>(values_[index].second)
                                  : std::nullopt;
}

std::optional<QString> RegistryKey::readString(const QString& name) const {
    const std::optional<RegistryValue> found = value(name);
    if (!found) {
        return std::nullopt;
    }
    if (found->type != RegistryType::String && found->type != RegistryType::ExpandString) {
        throw Error(QStringLiteral("Invalid data type for '%1'").arg(name));
    }
    return found->text;
}

void RegistryKey::set(const QString& name, const RegistryValue& value) {
    const std::size_t index = position(name);
    if (index < values_.size()) {
        values_[index].second = value;  // the name keeps the case it was created with
    } else {
        // The index is recorded before emplace_back, so it equals the new element's position.
        positions_.insert(name.toCaseFolded(), values_.size());
        values_.emplace_back(name, value);
    }
}

bool RegistryKey::remove(const QString& name) {
    const std::size_t index = position(name);
    if (index == values_.size()) {
        return false;
    }
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
    // Every value after the erased one moves down by one: removing index 1 of a, b, c leaves c at
    // 1, so its stored index 2 would be stale.
    positions_.clear();
    for (std::size_t later = 0; later < values_.size(); ++later) {
        positions_.insert(values_[later].first.toCaseFolded(), later);
    }
    return true;
}

}  // namespace quelm
