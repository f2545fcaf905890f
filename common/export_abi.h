#pragma once

// How deliverable libraries export their entry points and how callers pass them text.
//
// A string argument is a pointer to 8-bit text ending in NUL, laid out by every caller as a long
// string: a 32-bit reference count of -1, the 32-bit length, the characters and a NUL, with the
// pointer at the first character. The callee reads up to the NUL, treats null as empty and copies
// the text at entry. On 32-bit x86 the argument travels in EAX, as the host program's register
// convention passes it.

#include <QByteArray>

#include <vector>

#if defined(__i386__)
#define QUELM_REGISTER_CALL __attribute__((regparm(1)))
#else
#define QUELM_REGISTER_CALL
#endif

#define QUELM_EXPORT extern "C" __attribute__((visibility("default")))

namespace quelm {

using TextEntryPoint = void(QUELM_REGISTER_CALL*)(const char* text);
using PlainEntryPoint = void (*)();

// Caller side: owns the laid-out argument for as long as the call lasts.
class LongStringArgument {
public:
    explicit LongStringArgument(const QByteArray& text);

    const char* pointer() const { return storage_.data() + kHeaderSize; }

private:
    static constexpr int kHeaderSize = 8;
    std::vector<char> storage_;
};

// Callee side: the text up to its NUL, copied; a null pointer is the empty text.
QByteArray readTextArgument(const char* text);

}  // namespace quelm
