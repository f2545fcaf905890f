/*
 * Decodes arbitrary bytes as Windows-1252, parses them as ini text, reads and sets Rate1 under
 * Sage, then formats and re-encodes the result. Nothing is caught, so any exception ends the run.
 */
#include "common/windows1252.h"
#include "platform/profile/profile_text.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// An ini file: read, one key changed, written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quelm::profile::ProfileText text = quelm::profile::ProfileText::parse(quelm::fromWindows1252(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    text.value(QStringLiteral("Sage"), QStringLiteral("Rate1"));
    text.setValue(QStringLiteral("Sage"), QStringLiteral("Rate1"), QStringLiteral("1"));
    quelm::toWindows1252(text.format());
    return 0;
}
