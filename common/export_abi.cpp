/*
 * Lays a text out as a caller's long string and copies a callee's text argument back. The argument
 * object owns the bytes, so pointer() stays valid only while the object lives.
 */
#include "common/export_abi.h"

#include <cstdint>
#include <cstring>

namespace quelm {

// The header is the count -1 and then the length, eight bytes in all. The vector's zero fill
// supplies the closing NUL: for "ab" the storage is 11 bytes, with 'a' and 'b' at 8 and 9 and 0 at
// 10.
LongStringArgument::LongStringArgument(const QByteArray& text)
    : storage_(kHeaderSize + text.size() + 1, '\0') {
    const std::int32_t referenceCount = -1;
    const auto length = static_cast<std::int32_t>(text.size());
    std::memcpy(storage_.data(), &referenceCount, sizeof referenceCount);
    std::memcpy(storage_.data() + sizeof referenceCount, &length, sizeof length);
    std::memcpy(storage_.data() + kHeaderSize, text.constData(), text.size());
}

QByteArray readTextArgument(const char* text) {
    return text == nullptr ? QByteArray() : QByteArray(text);
}

}  // namespace quelm
